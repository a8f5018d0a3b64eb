#include "KXNetSDK/stream/ZUTAStreamFile.h"

#include "KXMedia/Forward.h"
#include "KXNetSDK/session/FileSession.h"
#include "KXNetSDK/stream/RecordFile.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <mutex>

namespace {

constexpr int kBackward = -1;

} // namespace

void IZUTAStreamFile::FinalRelease()
{
    Close();
    delete this;
}

int IZUTAStreamFile::Open(const CKXUrl& url)
{
    if (TestState(kStreamOpened))
        return kOk;
    const std::optional<FileAddress> address = ParseFileAddress(url.Path());
    if (!address)
        return kBadArgument;

    std::unique_lock lock(m_mutex);
    const KXRecordDescriptor descriptor = address->descriptor.value_or(KXRecordDescriptor());
    m_file = RecordFileOf(descriptor, address->pictureIndex);
    m_fileStart = descriptor.start;
    m_fileEnd = descriptor.end;
    Url() = url;
    if (address->descriptor)
        KX_Log("File: %s\n", url.ForLog().c_str());

    const int result = m_wantsOwnDevice ? m_manager->CreateDevice(m_device, url.Full(), &m_keys)
                                        : m_manager->GetDevice(m_device, url.Full(), &m_keys);
    if (result != kOk)
        return result;
    SetOnlyState(kStreamOpened);
    lock.unlock();

    m_device->Events().Connect(this, KXCallback<&IZUTAStreamFile::OnDeviceEvent>);
    return m_device->AddFileStream(*this);
}

int IZUTAStreamFile::Close()
{
    if (!m_device)
        return kOk;
    // First, so that a login which ends now cannot start it again.
    m_device->RemoveFileStream(*this);
    m_device->Events().Disconnect(this, KXCallback<&IZUTAStreamFile::OnDeviceEvent>);
    m_resumeTask.Join();

    CKXGuard guard(m_mutex);
    OnStop();
    m_device.reset();
    SetOnlyState(kStreamCreated);
    return kOk;
}

int IZUTAStreamFile::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    CKXGuard guard(m_mutex);
    m_keys = StreamKeys::From(encrypt, decrypt, media);
    return kOk;
}

int IZUTAStreamFile::SetOption(int value)
{
    CKXGuard guard(m_mutex);
    m_wantsOwnDevice = value != 0;
    return kOk;
}

int IZUTAStreamFile::OnStart()
{
    return Tell(StartLocked());
}

int IZUTAStreamFile::Seek(const CKXTime& time)
{
    std::unique_lock lock(m_mutex);
    if (!m_device)
        return kWrongState;
    const bool usesSessions = m_device->UsesSessions();
    if (!usesSessions)
        OnStop();
    // Also for a session: the library plays from here if the device refuses that.
    const CKXTime start = std::max(time, m_fileStart);
    m_file.start = KX_TimeToRecord(start);
    m_file.end = KX_TimeToRecord(m_direction == kBackward ? m_fileStart : m_fileEnd);
    const Outcome outcome = usesSessions ? SeekSession(start) : StartLocked();
    lock.unlock();
    return Tell(outcome);
}

IZUTAStreamFile::Outcome IZUTAStreamFile::StartLocked()
{
    CKXGuard guard(m_mutex);
    if (!m_device)
        return {kWrongState};
    if (!m_play && m_device->UsesSessions())
        return StartSession();
    m_session.Close();
    if (m_play || m_isStarting || m_cut == Cut::Kept || m_device->WaitLogin(0) != kOk)
        return {kOk};
    // The device starts it again once it is logged in again.
    if (m_cut == Cut::Resumed && !m_device->GetMainLogin())
        return {kOk};
    if (const int result = m_device->GetLoginResult(); result != kOk)
        return Fail(result, result);
    const bool isResuming = m_cut.exchange(Cut::None) == Cut::Resumed;
    if (isResuming)
        ResumeFromLastFrame();

    KX_Log("+===========>old connect protocol!");
    KX_Log("$$$$$$$$$$SDK_PlayBackByTime, chn = %d,%02d:%02d:%02d\n", m_file.channel, m_file.start.hour,
           m_file.start.minute, m_file.start.second);
    // Beforehand, as a short file may be over by the time that the play is made.
    SetError(kOk);
    ClearState(kStreamEnded);
    SetState(kStreamRunning);
    m_owesAnnouncement = true;
    m_isStarting = true;
    m_isResumingStart = isResuming;
    m_device->QueueStart([file = KXPtr<IZUTAStreamFile>::Retain(this), ticket = m_ticket.load(),
                          login = m_device->GetMainLogin(),
                          record = m_file] { file->StartPlay(ticket, login, record); });
    return {kOk};
}

void IZUTAStreamFile::StartPlay(int ticket, SdkHandle login, DvrRecordFileInfo file)
{
    {
        CKXGuard guard(m_mutex);
        if (ticket != m_ticket)
            return;
        m_startingTicket = ticket;
    }
    const SdkHandle play =
        SDK_PlayBackByTime(login, &file.start, &file.end, OnProgress, this, nullptr, this, &file, OnPlayBackData);
    const int error = play ? kOk : SDK_GetLastError();

    std::unique_lock lock(m_mutex);
    if (ticket != m_ticket) {
        lock.unlock();
        if (play)
            SDK_StopPlayBack2(play);
        return;
    }
    const Outcome outcome = TakePlay(play, error);
    lock.unlock();
    Tell(outcome);
}

// Under m_mutex. What the page asked while the play was being made applies to it now.
IZUTAStreamFile::Outcome IZUTAStreamFile::TakePlay(SdkHandle play, int error)
{
    m_isStarting = false;
    const bool wasResuming = std::exchange(m_isResumingStart, false);
    if (!play) {
        KX_Log("$$$$$$$$$$SDK_PlayBackByTime failed! err = %d\n", error);
        // The link went again meanwhile: its return brings the play back.
        if (wasResuming && !m_device->IsLinkUp()) {
            m_cut = Cut::Resumed;
            return {kOk};
        }
        return Fail(kFailed, error);
    }
    m_play = play;
    if (IsPaused())
        SDK_PausePlayBack(play, true);
    if (std::exchange(m_isControlPending, false))
        SDK_PlayBackControl(play, m_direction, m_speed);
    return {kOk};
}

bool IZUTAStreamFile::IsCurrent(SdkHandle play) const
{
    const SdkHandle current = m_play;
    return current ? play == current : m_startingTicket == m_ticket;
}

IZUTAStreamFile::Outcome IZUTAStreamFile::StartSession()
{
    if (m_session.Get())
        return {kOk};
    if (!m_device->IsReachable())
        return {kWrongState};

    const auto session = KXMake<CZUTAStreamFile>();
    session->Connect(this, KXCallback<&IZUTAStreamFile::OnSessionEvent>);
    session->SetSpeed(m_direction, m_speed);
    SetError(kOk);
    ClearState(kStreamEnded);
    m_session.Replace(session);
    const int error = m_device->OpenSession(*session, Url());
    if (error == kOk)
        return {kOk};
    KX_Log("===>ZUTAStreamFileR(%p/%p): url = %s, err = %d, create client Error.\n", static_cast<void*>(this),
           static_cast<void*>(m_device.get()), Url().ForLog().c_str(), error);
    return Fail(kFailed, error);
}

// As through the library, a seek ends a pause.
IZUTAStreamFile::Outcome IZUTAStreamFile::SeekSession(const CKXTime& time)
{
    if (const Outcome outcome = StartSession(); outcome.result != kOk)
        return outcome;
    ClearState(kStreamEnded);
    const int result = m_session.Get()->Seek(time);
    if (IsPaused())
        Resume();
    return {result};
}

void IZUTAStreamFile::OnSessionEvent(void*, KXEvent code, void* data, intptr_t param)
{
    switch (code) {
    case KXEvent::PacketReceived: OnRecvPacket(*static_cast<CPacket*>(data)); break;
    case KXEvent::SourceStarted:
        SetState(kStreamRunning);
        Notify(code, kOk);
        break;
    case KXEvent::SourceFailed: Notify(code, SetError(static_cast<const CKXMsg*>(data)->GetValue())); break;
    case KXEvent::EndOfFile:
        SetState(kStreamEnded);
        Emit(code);
        break;
    default:
        // The device is held until the session has stopped.
        if (!m_device->FallsBackAfter(code, data))
            Emit(code, data, param);
    }
}

IZUTAStreamFile::Outcome IZUTAStreamFile::Fail(int result, int error)
{
    OnStop();
    SetError(error);
    return {result, error};
}

void IZUTAStreamFile::OnLoginFailed(int error)
{
    // A start of its own may have met the failure already.
    if (GetError() != error)
        Tell(Fail(error, error));
}

void IZUTAStreamFile::OnLinkAbandoned()
{
    CKXGuard guard(m_mutex);
    const bool wasStarting = m_isStarting.exchange(false);
    ++m_ticket;
    const SdkHandle play = m_play.exchange(nullptr);
    if (play)
        SDK_StopPlayBack2(play);
    if (play || wasStarting)
        m_cut = TestState(kStreamRunning) && !TestState(kStreamEnded) ? Cut::Resumed : Cut::Kept;
}

void IZUTAStreamFile::ResumeAfterCut()
{
    std::unique_lock lock(m_mutex);
    if (!m_device)
        return;
    const bool hasLostPlayLink = m_hasLostPlayLink.exchange(false);
    if ((m_play || m_isStarting) && (hasLostPlayLink || !m_device->IsLinkUp()))
        OnLinkAbandoned();
    if (m_cut != Cut::Resumed || !m_device->IsLinkUp())
        return;
    const Outcome outcome = StartLocked();
    lock.unlock();
    Tell(outcome);
}

// Under m_mutex, with no play.
void IZUTAStreamFile::ResumeFromLastFrame()
{
    CKXTime from = m_resumePoint.Arm(m_direction == kBackward);
    if (!from.IsSet())
        return;
    if (m_fileStart.IsSet())
        from = std::max(from, m_fileStart);
    if (m_fileEnd.IsSet())
        from = std::min(from, m_fileEnd);
    m_file.start = KX_TimeToRecord(from);
}

int IZUTAStreamFile::Tell(Outcome outcome)
{
    if (outcome.failure) {
        Emit(KXEvent::EndOfFile);
        Notify(KXEvent::SourceFailed, *outcome.failure);
    } else if (m_play) {
        AnnounceStart();
    }
    return outcome.result;
}

void IZUTAStreamFile::AnnounceStart()
{
    CKXGuard guard(m_announceLock);
    if (m_owesAnnouncement.exchange(false))
        Notify(KXEvent::SourceStarted, kOk);
}

void IZUTAStreamFile::Notify(KXEvent code, int value)
{
    CKXMsg message = MakeMessage(value);
    Emit(code, &message);
}

int IZUTAStreamFile::OnStop()
{
    CKXGuard guard(m_mutex);
    m_cut = Cut::None;
    m_resumePoint.Clear();
    ++m_ticket;
    m_isStarting = false;
    m_isControlPending = false;
    m_session.Close();
    if (const SdkHandle play = m_play.exchange(nullptr)) {
        KX_Log("$$$$$$$$$$SDK_StopPlayBack2, chn = %d\n", m_file.channel);
        SDK_StopPlayBack2(play);
    }
    ClearState(kStreamRunning);
    ClearState(kStreamPaused);
    SetState(kStreamEnded);
    m_totalKb = 0;
    m_reachedKb = 0;
    return kOk;
}

int IZUTAStreamFile::Pause()
{
    // A play that is still being made takes the pause when it is.
    if (const SdkHandle play = m_play)
        SDK_PausePlayBack(play, true);
    else if (const int result = m_isStarting ? kOk : ForwardTo(m_session.Get(), &IKXStream::Pause); result != kOk)
        return result;
    SetState(kStreamPaused);
    return kOk;
}

int IZUTAStreamFile::Resume()
{
    if (const SdkHandle play = m_play)
        SDK_PausePlayBack(play, false);
    ForwardTo(m_session.Get(), &IKXStream::Resume);
    ClearState(kStreamPaused);
    return kOk;
}

int IZUTAStreamFile::SetDirection(int direction, int speed)
{
    CKXGuard guard(m_mutex);
    m_direction = direction;
    m_speed = speed;
    if (m_play)
        SDK_PlayBackControl(m_play, direction, speed);
    else if (m_isStarting)
        m_isControlPending = true;
    if (const KXPtr<IKXStream> session = m_session.Get()) {
        session->SetSpeed(direction, speed);
        session->SetDirection(direction, speed);
    }
    return kOk;
}

int IZUTAStreamFile::GetPosition(uint64_t& position)
{
    const SdkHandle play = m_play;
    if (!play)
        return kWrongState;
    int32_t words[2] = {};
    const bool isKnown = SDK_GetDownloadPos(play, words);
    position = uint64_t(uint32_t(words[1])) << 32 | uint32_t(words[0]);
    return isKnown ? kOk : kFailed;
}

// Ending a play waits for its callbacks. A play that is being made may call before its handle is known, and one made
// for a stale ticket until it is ended.
void IZUTAStreamFile::OnProgress(SdkHandle play, int totalKb, int reachedKb, void* user)
{
    IZUTAStreamFile& self = *static_cast<IZUTAStreamFile*>(user);
    if (!self.IsCurrent(play))
        return;
    if (reachedKb == kSdkProgressLinkLost) {
        self.m_hasLostPlayLink = true;
        self.m_resumeTask.Start();
        return;
    }
    self.AnnounceStart();
    if (reachedKb == kSdkProgressEnd) {
        self.SetState(kStreamEnded);
        self.Emit(KXEvent::EndOfFile, reinterpret_cast<void*>(intptr_t(self.m_totalKb)), self.m_reachedKb);
        return;
    }
    CKXMsg progress;
    progress.first = self.m_totalKb = totalKb;
    progress.second = self.m_reachedKb = reachedKb;
    self.Emit(KXEvent::Progress, &progress);
}

void IZUTAStreamFile::OnPlayBackData(SdkHandle play, int kind, const uint8_t* data, int length, void* user)
{
    if (length <= 0 || (kind != kSdkDataFrame && kind != kSdkDataPicture))
        return;
    IZUTAStreamFile& self = *static_cast<IZUTAStreamFile*>(user);
    if (!self.IsCurrent(play))
        return;
    self.AnnounceStart();
    const ByteSpan bytes(data, size_t(length));
    if (!(kind == kSdkDataFrame ? self.OnFrame(bytes) : self.OnPicture(bytes)))
        KX_Log("===>stream received! CPacket::Acquire(%d) failure!\n", length);
}

bool IZUTAStreamFile::OnFrame(ByteSpan frame)
{
    const KXPtr<CPacket> packet = PacketOf(frame);
    if (!packet)
        return false;
    if (m_resumePoint.Passes(*packet))
        OnRecvPacket(*packet);
    return true;
}

bool IZUTAStreamFile::OnPicture(ByteSpan jpeg)
{
    const KXPtr<CPacket> packet = CPacket::Create(kFramePicture, kCodecJpeg, jpeg);
    if (!packet)
        return false;
    packet->StampNow();
    OnRecvPacket(*packet);
    return true;
}

void IZUTAStreamFile::OnDeviceEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (code == KXEvent::DeviceDisconnected || code == KXEvent::DeviceReconnected)
        m_resumeTask.Start();
    if (code == KXEvent::DeviceReconnected || IsForAnotherStream(code, data, Url()))
        return;
    Emit(code, data, param);
}
