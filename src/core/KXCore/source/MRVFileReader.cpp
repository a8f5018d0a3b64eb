#include "KXCore/source/MRVFileReader.h"

#include "KXCore/KXCore.h"
#include "KXCore/source/ReplayUrl.h"
#include "KXMedia/Forward.h"
#include "KXMedia/KXFileDesc.h"

int IMRVFileReader::OpenFile(CKXFileDesc* file, const CKXTime* start, const CKXTime* end)
{
    if (!file)
        return kBadArgument;
    if (file == m_file && m_source && !TestState(kStreamEnded))
        return kOk;

    Close();
    m_start = start ? *start : file->m_start;
    m_end = end ? *end : file->m_end;
    m_file = file;
    return kOk;
}

int IMRVFileReader::Start()
{
    const bool hasOwnUrl = !Url().IsEmpty();
    if (m_source || (!hasOwnUrl && !m_file))
        return kWrongState;
    const CKXUrl url = hasOwnUrl ? Url() : CKXUrl(m_file->m_uri);
    if (url.IsEmpty())
        return kFailed;

    m_origin = url.HasScheme("rtsp") ? Origin::Rtsp : url.HasScheme("filer") ? Origin::Disk : Origin::Device;
    const int result = IsRtsp() && m_file ? OpenRtsp(m_start) : OpenSource(url);
    if (result == kOk && hasOwnUrl && !IsRtsp())
        m_source->Start();
    return kOk;
}

int IMRVFileReader::OpenRtsp(const CKXTime& start)
{
    m_rtspStart = CKXTime::FromPacked(start.GetPacked());
    return OpenSource(BuildUrl(start));
}

int IMRVFileReader::OpenSource(const CKXUrl& url)
{
    SetOnlyState(kStreamRunning);
    Restart();

    int result = kNotSupported;
    m_source = KXCore_Create<IKXStream>(IsRtsp() ? "IKXStream" : "IKXStreamFileR", url.Full().c_str());
    if (m_source) {
        Subscribe(*m_source);
        m_source->SetOption(m_option);
        // It would race through the file before the consumer has said where to begin.
        if (IsLocal() && m_file) {
            SetState(kStreamPaused);
            m_source->Pause();
        }
        result = m_source->Open(url);
    }
    if (result != kOk) {
        Stop();
        SetState(kStreamRunning);
        SetState(kStreamEnded);
    }
    return SetError(result);
}

int IMRVFileReader::Stop()
{
    if (const KXPtr<IKXStream> source = m_source) {
        source->Close();
        Unsubscribe(*source);
        m_source.Reset();
    }
    Restart();
    ClearAllStates();
    return kOk;
}

int IMRVFileReader::Close()
{
    Stop();
    m_file = nullptr;
    m_start.Clear();
    m_end.Clear();
    m_rtspStart.Clear();
    return kOk;
}

void IMRVFileReader::Restart()
{
    CKXGuard guard(m_mutex);
    m_queue.RemoveAll();
    m_hasTaken = false;
    m_lastVideoTime.Clear();
    m_rtspFirstFrame.Clear();
    ClearState(kStreamEnded);
    SetState(kStreamRestarted);
}

int IMRVFileReader::SeekTime(const CKXTime& time, bool force)
{
    if (!m_file || !m_source || !TestState(kStreamRunning))
        return kWrongState;
    if ((m_start.IsSet() && time.GetPacked() < m_start.GetPacked()) ||
        (m_end.IsSet() && time.GetPacked() > m_end.GetPacked()))
        return kNotFound;

    if (!force) {
        CKXGuard guard(m_mutex);
        // A source at its end would bring nothing more, and what it brought may all have been taken.
        if (!IsEnd() && m_lastVideoTime.IsSet() && std::abs(time.DiffSeconds(m_lastVideoTime)) <= 1)
            return kOk;
        if (IsRtsp() && time == m_rtspStart && !m_hasTaken)
            return kOk;
    }

    if (m_origin == Origin::Device) {
        m_source->Stop();
        Restart();
    }
    if (!IsRtsp())
        return MoveSource([&] { return m_source->Seek(time); }) == kOk ? kOk : kFailed;
    // A running RTSP session cannot be moved.
    Stop();
    return OpenRtsp(time) == kOk ? kOk : kFailed;
}

int IMRVFileReader::SeekRatio(float ratio)
{
    return m_source ? MoveSource([&] { return m_source->SeekRatio(ratio); }) : kWrongState;
}

int IMRVFileReader::MoveSource(const std::function<int()>& seek)
{
    // The first frames from the new place must not be thrown away with the old ones. A local source is kept still
    // meanwhile. A device sends as soon as it is moved, so SeekTime has stopped it and thrown them away beforehand.
    if (IsLocal())
        m_source->Pause();

    const int result = seek();
    if (result >= 0 && IsLocal())
        Restart();

    const bool wasHeld = TestState(kStreamPaused);
    if (result >= 0)
        ClearState(kStreamPaused);
    if (!TestState(kStreamPaused) && (wasHeld || IsLocal()))
        m_source->Resume();
    return std::min<int>(result, kOk);
}

void IMRVFileReader::Throttle()
{
    if (!m_source || TestState(kStreamEnded))
        return;

    const bool isHeld = TestState(kStreamPaused);
    {
        CKXGuard guard(m_mutex);
        if (isHeld ? m_queue.GetVideoCount() >= kLowWater : m_queue.GetVideoCount() <= kHighWater)
            return;
        if (isHeld)
            ClearState(kStreamPaused);
        else
            SetState(kStreamPaused);
    }
    if (isHeld)
        m_source->Resume();
    else
        m_source->Pause();
}

int IMRVFileReader::OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    // After the end an RTSP client times out and starts over, which is nothing to a consumer that is still draining.
    if (IsRtsp() && TestState(kStreamEnded))
        return kOk;
    if (code == KXEvent::EndOfFile) {
        SetState(kStreamEnded);
        return kOk;
    }
    const int result = code == KXEvent::PacketReceived && data ? Enqueue(*static_cast<CPacket*>(data)) : kOk;
    // Last, as a subscriber may release the reader.
    IMRVReader::OnStreamEvent(sender, code, data, param);
    return result;
}

bool IMRVFileReader::IsFrame(const CPacket& packet) const
{
    return packet.IsVideoFrame() || (IsRtsp() && packet.GetKind() == kFramePicture);
}

int IMRVFileReader::Enqueue(CPacket& packet)
{
    CKXGuard guard(m_mutex);
    if (IsFrame(packet))
        m_lastVideoTime = packet.GetTime();
    if (IsRtsp() && IsFrame(packet) && IsPastRtspEnd(m_lastVideoTime)) {
        SetState(kStreamEnded);
        return kOk;
    }

    if (TestState(kStreamRestarted) && !packet.IsKeyKind())
        return kOk;
    ClearState(kStreamRestarted);
    const int result = m_queue.Push(KXRetain(&packet));

    // A disk delivers thousands of frames between two passes of the consumer.
    if (IsLocal() && m_queue.GetVideoCount() > kHighWater) {
        SetState(kStreamPaused);
        m_source->Pause();
    }
    return result;
}

// A server need not say that a recording is over, and its frames need not carry the times at which they were recorded.
// So the end is where as much has been played as was asked for.
bool IMRVFileReader::IsPastRtspEnd(const CKXTime& frameTime)
{
    if (!m_rtspFirstFrame.IsSet())
        m_rtspFirstFrame = frameTime;
    return m_rtspStart.IsSet() && m_end.IsSet() &&
           CKXTime::DiffMilliseconds(frameTime, m_rtspFirstFrame) >= CKXTime::DiffMilliseconds(m_end, m_rtspStart);
}

KXPtr<CPacket> IMRVFileReader::GetPacket()
{
    CKXGuard guard(m_mutex);
    m_hasTaken = m_hasTaken || !m_queue.IsEmpty();
    return m_queue.Pop();
}

int IMRVFileReader::GetFirstKind() const
{
    CKXGuard guard(m_mutex);
    return m_queue.IsEmpty() ? kFrameNone : m_queue.GetHead()->GetKind();
}

bool IMRVFileReader::IsDrained() const
{
    CKXGuard guard(m_mutex);
    return m_queue.IsEmpty();
}

CKXUrl IMRVFileReader::BuildUrl(const CKXTime& start) const
{
    const std::string uri = m_file ? m_file->m_uri : std::string();
    return CKXUrl(KX_BuildReplayUrl(uri, CKXTime::FromPacked(start.GetPacked()), m_end).value_or(uri));
}

int IMRVFileReader::SetOption(int value)
{
    m_option = value;
    return kOk;
}

int IMRVFileReader::SetBitrate(int value, int second)
{
    return ForwardTo(m_source, &IKXStream::SetBitrate, value, second);
}

int IMRVFileReader::Pause()
{
    return ForwardTo(m_source, &IKXStream::Pause);
}

int IMRVFileReader::Resume()
{
    return ForwardTo(m_source, &IKXStream::Resume);
}

int IMRVFileReader::SetDirection(int direction, int speed)
{
    ForwardTo(m_source, &IKXStream::SetDirection, direction, speed);
    return kOk;
}

int IMRVFileReader::SetSpeed(int direction, int speed)
{
    ForwardTo(m_source, &IKXStream::SetSpeed, direction, speed);
    return kOk;
}

int IMRVFileReader::GetLength(uint64_t& length)
{
    return ForwardTo(m_source, &IKXStream::GetLength, length);
}

int IMRVFileReader::GetPosition(uint64_t& position)
{
    return ForwardTo(m_source, &IKXStream::GetPosition, position);
}
