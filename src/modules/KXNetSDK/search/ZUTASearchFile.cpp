#include "KXNetSDK/search/ZUTASearchFile.h"

#include "KXNetSDK/stream/RecordFile.h"
#include "devicelib/DeviceSdk.h"

namespace {

constexpr int kLoginWaitMs = 5000;
constexpr int kFilesPerPage = 80;

uint64_t IdentityOf(const KXRecordDescriptor& file)
{
    const uint32_t first = file.channel << 24 | uint16_t(file.secondPosition);
    const uint32_t second = (file.disk << 8 | file.firstPosition) << 16 | uint16_t(file.cluster);
    return uint64_t(second) << 32 | first;
}

} // namespace

IZUTASearchFile::IZUTASearchFile(ZUTAManagerPtr manager) : IZUTASearch(std::move(manager), kLoginWaitMs) {}

int IZUTASearchFile::Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
                          const char* decryptKey)
{
    if (IsOpen())
        return kWrongState;
    const std::optional<int> channel = conditions.FindChannel(0);
    if (!channel)
        return kBadArgument;
    if (const int result = OpenDevice(url, conditions, encryptKey, decryptKey); result != kOk)
        return result;
    m_url = url;
    m_conditions.CopyFrom(conditions);
    BeginChannel(channel);
    return kOk;
}

int IZUTASearchFile::SearchFile(CKXFileDescList* files, int maximum)
{
    if (!files)
        return kBadArgument;
    return Collect(maximum, [&] { return m_results.GetHead() && files->Add(m_results.TakeHead()) == kOk; });
}

int IZUTASearchFile::FetchPage()
{
    KXFileRequest request;
    m_conditions.GetFileRequest(&request);
    const CKXTime asked = m_pageStart;
    const SdkDateTime start = KX_TimeToRecord(asked);
    const SdkDateTime end = KX_TimeToRecord(CKXTime::FromPacked(request.end));
    std::vector<DvrRecordFileInfo> page(kFilesPerPage);
    int count = 0;
    if (!SDK_QueryRecordFile(Login(), m_channel, request.fileType, &start, &end, page.data(), kFilesPerPage, &count,
                             TimeoutMs()))
        return kFailed;

    page.resize(size_t(count));
    for (const DvrRecordFileInfo& record : page)
        AddResult(record);
    if (count < kFilesPerPage || m_pageStart <= asked || m_pageStart > m_conditions.end)
        BeginChannel(m_conditions.FindChannel(m_channel + 1));
    return kOk;
}

void IZUTASearchFile::AddResult(const DvrRecordFileInfo& record)
{
    const KXRecordDescriptor descriptor = DescriptorOf(record);
    PassResult(descriptor.start, descriptor.end);
    if (!m_seenInChannel.insert(descriptor.Format()).second)
        return;

    auto file = std::make_unique<CKXFileDesc>();
    file->m_uri = BuildFileUrl(m_url, descriptor, record.explicitEnd);
    file->m_pictureIndex = record.explicitEnd;
    file->m_kind =
        descriptor.fileType == KXRecordDescriptor::kPicture ? CKXFileDesc::kPicture : CKXFileDesc::kRecording;
    file->m_fd = IdentityOf(descriptor);
    file->m_channel = record.channel;
    file->m_start = descriptor.start;
    file->m_end = descriptor.end;
    file->m_len = uint64_t(descriptor.kilobytes) * 1024;
    file->m_flags = descriptor.occurrence & ~KXRecordDescriptor::kSubStream;
    file->m_isSubStream = (descriptor.occurrence & KXRecordDescriptor::kSubStream) != 0;
    m_results.Add(std::move(file));
}

void IZUTASearchFile::BeginChannel(std::optional<int> channel)
{
    m_seenInChannel.clear();
    m_pageStart = m_conditions.start;
    if (channel)
        m_channel = *channel;
    else
        Finish();
}
