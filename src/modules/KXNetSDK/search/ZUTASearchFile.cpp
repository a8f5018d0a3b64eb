#include "KXNetSDK/search/ZUTASearchFile.h"

#include "KXNetSDK/stream/RecordFile.h"
#include "devicelib/DeviceSdk.h"

namespace {

constexpr int kLoginWaitMs = 5000;
constexpr int kFilesPerPage = 80;
// As far as a clock may go back at the end of summer time.
constexpr uint32_t kPageOverlapMs = 3600 * 1000;

uint64_t IdentityOf(const KXRecordDescriptor& file)
{
    const uint32_t first = file.channel << 24 | uint16_t(file.secondPosition);
    const uint32_t second = (file.disk << 8 | file.firstPosition) << 16 | uint16_t(file.cluster);
    return uint64_t(second) << 32 | first;
}

CKXTime StartOf(const DvrRecordFileInfo& record)
{
    return KX_TimeFromRecord(record.start);
}

CKXTime EndOf(const DvrRecordFileInfo& record)
{
    return KX_TimeFromRecord(record.end);
}

// Above 0 for the oldest first, below for the newest first: by most of its steps, as a clock that goes back makes one
// step the other way.
int OrderOf(const std::vector<DvrRecordFileInfo>& page)
{
    int balance = 0;
    for (size_t at = 1; at < page.size(); ++at) {
        const std::strong_ordering step = StartOf(page[at - 1]) <=> StartOf(page[at]);
        balance += step < 0 ? 1 : step > 0 ? -1 : 0;
    }
    return balance;
}

CKXTime ShiftedBy(CKXTime time, int64_t milliseconds)
{
    if (milliseconds >= 0)
        time.AddMilliseconds(uint32_t(milliseconds));
    else
        time.SubMilliseconds(uint32_t(-milliseconds));
    return time;
}

// Of the times of the page, the one nearest to `target` on the far side of it (later with `later`), if any. Each is a
// time that the device's clock has shown, so none is of an hour that the clock skipped, which the device would read
// as another.
std::optional<CKXTime> NearestOnPage(const std::vector<DvrRecordFileInfo>& page,
                                     CKXTime (*timeOf)(const DvrRecordFileInfo&), CKXTime target, bool later)
{
    std::optional<CKXTime> nearest;
    for (const DvrRecordFileInfo& record : page) {
        const CKXTime time = timeOf(record);
        const bool isBeyond = later ? time >= target : time <= target;
        if (isBeyond && (!nearest || (later ? time < *nearest : time > *nearest)))
            nearest = time;
    }
    return nearest;
}

// A device that lists the newest first and has read the end as the second pass of an hour that its clock repeats
// gives the first pass's last recordings, after a step of the clock back. No end inside that hour reaches the first
// pass's earlier ones, but an end an hour before the latest of them lies before the hour, so the older recordings are
// still found.
std::optional<CKXTime> EndBeforeRepeatedHour(const std::vector<DvrRecordFileInfo>& page)
{
    for (size_t at = 1; at < page.size(); ++at) {
        if (StartOf(page[at]) <= StartOf(page[at - 1]))
            continue;
        CKXTime latest = StartOf(page[at]);
        for (size_t later = at; later < page.size(); ++later)
            latest = std::max(latest, StartOf(page[later]));
        return ShiftedBy(latest, -int64_t(kPageOverlapMs));
    }
    return std::nullopt;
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
    const SdkDateTime start = KX_TimeToRecord(m_spanStart);
    const SdkDateTime end = KX_TimeToRecord(m_spanEnd);
    std::vector<DvrRecordFileInfo> page(kFilesPerPage);
    int count = 0;
    if (!SDK_QueryRecordFile(Login(), m_channel, request.fileType, &start, &end, page.data(), kFilesPerPage, &count,
                             TimeoutMs()))
        return kFailed;

    page.resize(size_t(count));
    if (m_order == Order::Unknown && OrderOf(page) != 0)
        m_order = OrderOf(page) > 0 ? Order::OldestFirst : Order::NewestFirst;
    bool hasNewFiles = false;
    for (const DvrRecordFileInfo& record : page)
        hasNewFiles |= AddResult(record);
    const bool isLast = !NarrowSpan(page, hasNewFiles);
    m_largestPage = std::max(m_largestPage, page.size());
    if (isLast)
        BeginChannel(m_conditions.FindChannel(m_channel + 1));
    return kOk;
}

// A page that brings nothing new ends the channel unless it was full, since the hour that it was asked to repeat may
// hold more than a page. The overlap needs a page that spans more than it does.
bool IZUTASearchFile::NarrowSpan(const std::vector<DvrRecordFileInfo>& page, bool hasNewFiles)
{
    if (page.empty() || (!hasNewFiles && page.size() < m_largestPage))
        return false;
    if (m_order == Order::NewestFirst) {
        const CKXTime oldest = StartOf(page.back());
        std::optional<CKXTime> next =
            hasNewFiles ? NearestOnPage(page, StartOf, ShiftedBy(oldest, kPageOverlapMs), true) : std::nullopt;
        if (!next || *next >= m_spanEnd)
            next = oldest;
        if (*next >= m_spanEnd && hasNewFiles)
            next = EndBeforeRepeatedHour(page);
        if (!next || *next >= m_spanEnd)
            return false;
        m_spanEnd = *next;
    } else {
        // A start of a skipped hour is read an hour later, which still leaves it no later than the page's end.
        const CKXTime last = EndOf(page.back());
        const CKXTime overlapped = ShiftedBy(last, -int64_t(kPageOverlapMs));
        std::optional<CKXTime> next =
            hasNewFiles ? NearestOnPage(page, EndOf, overlapped, false).value_or(overlapped) : std::optional<CKXTime>();
        if (!next || *next <= m_spanStart)
            next = last;
        if (*next <= m_spanStart)
            return false;
        m_spanStart = *next;
    }
    return m_spanStart <= m_spanEnd;
}

void IZUTASearchFile::DropResults()
{
    m_waiting.clear();
    m_results.RemoveAll();
}

bool IZUTASearchFile::AddResult(const DvrRecordFileInfo& record)
{
    const KXRecordDescriptor descriptor = DescriptorOf(record);
    if (!m_seenInChannel.insert(descriptor.Format()).second)
        return false;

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
    if (m_order == Order::NewestFirst)
        m_waiting.push_front(std::move(file));
    else
        m_results.Add(std::move(file));
    return true;
}

void IZUTASearchFile::BeginChannel(std::optional<int> channel)
{
    for (std::unique_ptr<CKXFileDesc>& file : m_waiting)
        m_results.Add(std::move(file));
    m_waiting.clear();
    m_seenInChannel.clear();
    m_spanStart = m_conditions.start;
    m_spanEnd = m_conditions.end;
    if (channel)
        m_channel = *channel;
    else
        Finish();
}
