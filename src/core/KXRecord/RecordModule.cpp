/*
 * Creates the readers and writers for local recordings and has a list of such files described.
 * KXRecord_CreateInterface checks host, interface name and scheme before it looks at the format,
 * and gives null as soon as nothing fits. KX_DescribeLocalFiles uses the same choice of reader,
 * without the URL checks.
 */
#include "KXRecord/RecordModule.h"

#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXLocalUrl.h"
#include "KXRecord/reader/AviFileR.h"
#include "KXRecord/reader/KvrFileR.h"
#include "KXRecord/writer/AviFileW.h"
#include "KXRecord/writer/JpgFileW.h"
#include "KXRecord/writer/KvrFileW.h"
#include "kxbase/KXString.h"
#include "kxbase/KXUrl.h"

namespace {

// Formats compare without regard to case; an unknown one gives null, which the module passes on to
// its caller.
KXPtr<IKXStreamFileW> CreateWriter(std::string_view format)
{
    if (KX_EqualNoCase(format, "kvr"))
        return KXMake<CKXKvrFileW>();
    if (KX_EqualNoCase(format, "avi"))
        return KXMake<CKXAviFileW>();
    if (KX_EqualNoCase(format, "jpg"))
        return KXMake<IKXJPGFileW>();
    return nullptr;
}

// Has no "jpg" branch: pictures can be written here but not read back.
KXPtr<IKXLocalFileR> CreateReader(std::string_view format)
{
    if (KX_EqualNoCase(format, "kvr"))
        return KXMake<CKXKvrFileR>();
    if (KX_EqualNoCase(format, "avi"))
        return KXMake<CKXAVIFileR>();
    return nullptr;
}

} // namespace

int KXRecord_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.init = [](const CKXXmlNode*) -> int { return kOk; },
                                  .uninit = []() -> int { return kOk; },
                                  .createInterface = KXRecord_CreateInterface});
}

KXPtr<IKXInterface> KXRecord_CreateInterface(const char* name, const char* url)
{
    const CKXUrl parsed(url);
    if (!name || !KX_EqualNoCase(parsed.Host(), "local"))
        return nullptr;
    const std::string format = KX_LocalUrlFormat(parsed.Path());
    // Name and scheme must agree: a writer's name with a "filer" URL matches neither branch and
    // gives null.
    if (KX_EqualNoCase(name, IKXStreamFileW::kName) && KX_EqualNoCase(parsed.Scheme(), "filew"))
        return CreateWriter(format);
    if (KX_EqualNoCase(name, IKXLocalFileR::kName) && KX_EqualNoCase(parsed.Scheme(), "filer"))
        return CreateReader(format);
    return nullptr;
}

int KX_DescribeLocalFiles(CKXFileDescList& files)
{
    for (CKXFileDesc* file : files) {
        // A file of another format is passed over and keeps its fields. The result is kOk in
        // either case.
        if (const KXPtr<IKXLocalFileR> reader = CreateReader(KX_LocalUrlFormat(file->m_uri)))
            reader->DescribeFile(*file);
    }
    return kOk;
}
