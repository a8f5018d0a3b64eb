#include "KXCore/download/FileDownload.h"

#include "KXCore/source/MRVFileReader.h"
#include "KXCore/source/ReplayUrl.h"
#include "KXMedia/KXLocalUrl.h"
#include "os/Clock.h"
#include "os/File.h"

namespace {

// Tells a device's record-file source to send as fast as it can.
constexpr int kOptionDownload = 1;

bool IsRtsp(const CKXFileDesc& file)
{
    return CKXUrl(file.m_uri).HasScheme("rtsp");
}

} // namespace

FileDownload::FileDownload(std::string localUrl, const CKXFileDescList& files, IKXSignal& events)
    : DownloadJob(std::move(localUrl), events), m_merges(m_localUrl.find("merge=true") != std::string::npos),
      m_totalBytes(files.GetTotalLength())
{
    m_files.CopyFrom(files);
}

void FileDownload::Stop()
{
    // A merged file holds the files before, whatever this one holds.
    if (std::exchange(m_localFileIsOpen, false) && m_writer)
        m_writer->CloseUnfinished(m_merges || m_currentBytes != 0);
    DownloadJob::Stop();
    m_timedOut = false;
    m_deviceAwaySince = 0;
}

// The lengths in the list are the device's, which need not count what we count.
int FileDownload::GetPercent() const
{
    constexpr uint64_t kAll = 100;
    if (m_isComplete)
        return kAll;
    return m_totalBytes != 0 ? int(std::min(GetBytes() * kAll / m_totalBytes, kAll)) : 0;
}

std::optional<int> FileDownload::Advance()
{
    if (m_reader && HasWaitedTooLong()) {
        m_timedOut = true;
        m_error = kTimeout;
    }
    if (m_reader) {
        if (!IsFileOver())
            return std::nullopt;
        EndFile(ResultOfFile());
    }
    while (CKXFileDesc* file = m_files.GetHead()) {
        const int result = m_timedOut ? kTimeout : BeginFile(*file);
        if (result == kOk)
            return std::nullopt;
        EndFile(m_timedOut ? kTimeout : result);
        if (result == kDiskFull)
            return result;
        // One failed file a pass: Stop waits for the pass, and a list may hold thousands.
        if (m_files.GetHead())
            return std::nullopt;
    }
    m_isComplete = m_lastFailure == kOk;
    return m_lastFailure;
}

bool FileDownload::IsFileOver() const
{
    return (m_timedOut || m_sourceHasClosed || m_reader->IsEnd()) && m_reader->IsDrained();
}

int FileDownload::ResultOfFile() const
{
    if (m_timedOut)
        return kTimeout;
    if (m_sourceError != kOk)
        return m_sourceError;
    // A source that ends without a single frame has refused the file.
    return m_currentBytes != 0 ? kOk : kFailed;
}

// The source comes first, so that a refused file neither leaves an empty local one nor empties an earlier download.
int FileDownload::BeginFile(CKXFileDesc& file)
{
    const int result = OpenSource(file);
    // Only its first frame shows that an RTSP server has the file.
    return result != kOk || IsRtsp(file) ? result : PrepareWriter();
}

int FileDownload::PrepareWriter()
{
    return m_localFileIsOpen ? kOk : OpenLocalFile(*m_files.GetHead());
}

void FileDownload::NoteDeviceBack()
{
    if (m_deviceAwaySince.exchange(0) != 0) {
        int waiting = kDeviceUnreachable;
        m_error.compare_exchange_strong(waiting, kOk);
    }
}

bool FileDownload::HasWaitedTooLong() const
{
    const uint64_t awaySince = m_deviceAwaySince;
    return awaySince != 0 && os::TickMs() - awaySince >= kDeviceWaitMs;
}

int FileDownload::OpenSource(CKXFileDesc& file)
{
    const bool isRtsp = IsRtsp(file);
    if (isRtsp && !KX_BuildReplayUrl(file.m_uri, file.m_start, file.m_end))
        return kFailed;
    m_sourceHasClosed = false;
    m_sourceError = kOk;

    const auto reader = KXMake<IMRVFileReader>();
    reader->SetOption(kOptionDownload);
    reader->OpenFile(&file);
    if (const int result = StartReader(reader); result != kOk)
        return result;
    if (reader->GetError() != kOk)
        return reader->GetError();
    // An RTSP source has its start in its URL.
    return isRtsp ? kOk : reader->SeekTime(file.m_start, false);
}

int FileDownload::OpenLocalFile(const CKXFileDesc& file)
{
    const CKXTime* start = m_merges ? &file.m_start : nullptr;
    const CKXTime* end = m_merges ? &m_files.GetTail()->m_end : nullptr;
    m_localPath.clear();
    m_writer->SetUnfinishedNames(true);
    int result = KX_BuildLocalFileName(file, m_localUrl, start, end, m_localPath);
    if (result == kOk)
        result = m_writer->Open(m_localPath.c_str(), 0, 0, m_merges ? KXNaming::Numbered : KXNaming::None);
    m_localFileIsOpen = result == kOk;
    return result;
}

// A merged file stays open until the download ends.
void FileDownload::EndFile(int result)
{
    DropReader();
    if (!m_merges && std::exchange(m_localFileIsOpen, false)) {
        // Under its own name a file would pass for whole, and a download that goes on later would write another.
        const int closed = result == kOk ? m_writer->Close() : m_writer->CloseUnfinished(m_currentBytes != 0);
        result = result != kOk ? result : closed;
    }
    if (result != kOk)
        m_lastFailure = result;
    m_currentBytes = 0;
    m_deviceAwaySince = 0;
    m_finishedBytes += m_files.TakeHead()->m_len;
}

void FileDownload::OnSourceState(IMRVReader& reader, KXEvent code, int value)
{
    if (reader.IsEnd())
        return;
    if (code == KXEvent::DeviceDisconnected) {
        uint64_t present = 0;
        m_deviceAwaySince.compare_exchange_strong(present, std::max<uint64_t>(os::TickMs(), 1));
        int current = kOk;
        m_error.compare_exchange_strong(current, kDeviceUnreachable);
        return;
    }
    // Frames that were on their way when the device went may still come; a source that is back starts again.
    if (code == KXEvent::SourceStarted || code == KXEvent::DeviceReconnected ||
        (code == KXEvent::DeviceLogin && value == kOk))
        NoteDeviceBack();
    // An RTSP client tells of a refused or broken session as of a failed login, and would start the file over for ever.
    const bool hasLoginFailed = code == KXEvent::DeviceLogin && value != kOk;
    if (hasLoginFailed && value == kTimeout) {
        m_error = kTimeout;
        m_timedOut = true;
    } else if (hasLoginFailed || code == KXEvent::SourceFailed) {
        if (value != kOk)
            m_sourceError = m_error = value;
        m_sourceHasClosed = true;
    }
}
