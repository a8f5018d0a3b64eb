#include "plugin/text/FileList.h"

#include "kxbase/KXText.h"
#include "plugin/text/PageTexts.h"

PageFileList::PageFileList(std::string_view commaSeparated, int order) : m_files(order)
{
    std::vector<std::unique_ptr<CKXFileDesc>> files;
    while (!commaSeparated.empty()) {
        if (const std::string_view url = KX_TakeUntil(commaSeparated, ','); !url.empty())
            files.push_back(Describe(url));
    }
    m_files.AddAll(std::move(files));
}

void PageFileList::Add(std::string_view url)
{
    m_files.Add(Describe(url));
}

std::unique_ptr<CKXFileDesc> PageFileList::Describe(std::string_view url)
{
    KXRecordFileDesc desc;
    KXParseRecordFileDesc(url, desc);
    m_lastUrl = url;
    m_lastIsPicture = desc.fileType == KXRecordFileDesc::kPicture;

    auto file = std::make_unique<CKXFileDesc>();
    file->m_uri = url;
    file->m_start = desc.start;
    file->m_end = desc.end;
    file->m_len = uint64_t(uint32_t(desc.sizeKiB)) * 1024;
    file->m_isSubStream = (desc.code & KXRecordFileDesc::kSubStreamCode) != 0;
    return file;
}
