#include "KXCore/player/MRVDecoder.h"

#include "KXCore/KXCore.h"
#include "KXMedia/Forward.h"
#include "KXMedia/KXFrame.h"
#include "KXMedia/KXLocalFile.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXString.h"

namespace {

constexpr int kMessageWake = 100;
// As the last argument of FrameDecoded: the data is a KXPictureNV12.
constexpr intptr_t kFrameIsNV12 = 1;

} // namespace

IMRVDecoder::IMRVDecoder(std::shared_ptr<IMRVDecoderThread> worker)
    : m_worker(std::move(worker)), m_show(KXCore_Create<IKXShow>()),
      m_sound(this, KXCallback<&IMRVDecoder::OnDecoderEvent>), m_recorder(this, KXCallback<&IMRVDecoder::OnStreamEvent>)
{
}

void IMRVDecoder::Shutdown()
{
    DestroyVideoDecoder();
    m_sound.Shutdown();
    m_recorder.Stop();
}

int IMRVDecoder::Open(const CKXUrl& url)
{
    Stop();
    m_url = url;
    m_flags.ClearFlag(kPlayerEnded);
    m_flags.SetFlag(kPlayerOpened);
    return kOk;
}

int IMRVDecoder::Close()
{
    Stop();
    m_flags.ClearFlag(kPlayerOpened);
    return kOk;
}

int IMRVDecoder::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    CKXGuard guard(m_stateLock);
    m_keys = StreamKeys::From(encrypt, decrypt, media);
    return kOk;
}

StreamKeys IMRVDecoder::Keys() const
{
    CKXGuard guard(m_stateLock);
    return m_keys;
}

// Status

int IMRVDecoder::GetStatusCode(int& status, int& error) const
{
    CKXGuard guard(m_stateLock);
    status = m_status;
    if (m_flags.TestFlag(kPlayerStepFrame))
        status = kViewStepping;
    else if (IsPaused())
        status = kViewPaused;
    error = m_error;
    return kOk;
}

uint32_t IMRVDecoder::TroubleFlags(KXWindowHandle window) const
{
    uint32_t flags = 0;
    if (const KXPtr<IKXDecoderVideo> decoder = VideoDecoder(); decoder && decoder->AwaitsRoom())
        flags |= KX_Bit(kPlayerAwaitsDecoder);
    if (m_show && window && !m_show->CanDraw(window))
        flags |= KX_Bit(kPlayerCannotDraw);
    return flags;
}

void IMRVDecoder::SetStatus(MRVViewStatus status, int error)
{
    CKXGuard guard(m_stateLock);
    m_status = status;
    m_error = error;
}

MRVViewStatus IMRVDecoder::Status() const
{
    CKXGuard guard(m_stateLock);
    return m_status;
}

void IMRVDecoder::OnPacketArrived()
{
    CKXGuard guard(m_stateLock);
    if (m_status == kViewStarted)
        SetStatus(kViewPlaying);
}

int IMRVDecoder::OnStreamEvent(void*, KXEvent code, void* data, intptr_t param)
{
    return UpdateStatus(code, data) ? Tell(code, data, param) : 0;
}

int IMRVDecoder::Tell(KXEvent code, void* data, intptr_t param)
{
    if (CKXHeldEvents* held = MRVEventGuard::HeldOf(this); held && held->Hold(this, code, data, param))
        return kOk;
    return m_eventSignal.Emit(this, code, data, param);
}

void IMRVDecoder::TellFileStarted(const CKXFileDesc& file)
{
    CKXMsg message;
    message.url = CKXUrl(file.m_uri);
    message.SetExtra(&file);
    UpdateStatus(KXEvent::SourceStarted, &message);
    if (CKXHeldEvents* held = MRVEventGuard::HeldOf(this))
        held->HoldWithFile(this, KXEvent::SourceStarted, message, file);
    else
        m_eventSignal.Emit(this, KXEvent::SourceStarted, &message);
}

bool IMRVDecoder::UpdateStatus(KXEvent code, void* data)
{
    MRVViewStatus status = kViewIdle;
    switch (code) {
    case KXEvent::PacketReceived: OnPacketArrived(); return true;
    case KXEvent::SourceStarted:
    case KXEvent::DeviceReconnected:
        m_flags.ClearFlag(kPlayerEnded);
        SetStatus(kViewStarted);
        return true;
    case KXEvent::SourceOpening: status = kViewConnecting; break;
    case KXEvent::SourceFailed:
    case KXEvent::DeviceDisconnected:
    case KXEvent::DeviceLogin: status = kViewFailed; break;
    case KXEvent::PlaybackEnded: status = kViewStopped; break;
    default: return true;
    }

    if (!data)
        return false;
    const int error = static_cast<const IKXState*>(data)->GetValue();
    if (code != KXEvent::DeviceLogin || error != kOk)
        SetStatus(status, error);
    // A source that has given up, or whose device refused the login, plays nothing more until it starts again, and the
    // page must be able to tell.
    if (code == KXEvent::SourceFailed || (code == KXEvent::DeviceLogin && error != kOk))
        m_flags.SetFlag(kPlayerEnded);
    return true;
}

// Subscribers and windows

int IMRVDecoder::Subscribed(int result)
{
    if (result == kOk)
        StartDelivery();
    return result;
}

int IMRVDecoder::Unsubscribed(int result)
{
    if (result == kBadArgument)
        return result;
    StopDelivery();
    return kOk;
}

int IMRVDecoder::Connect(void* user, KXSignalCallback callback)
{
    return Subscribed(m_eventSignal.Connect(user, callback));
}

int IMRVDecoder::Disconnect(void* user, KXSignalCallback callback)
{
    return Unsubscribed(m_eventSignal.Disconnect(user, callback));
}

int IMRVDecoder::ConnectPacket(void* user, KXSignalCallback callback)
{
    return Subscribed(m_packetSignal.Connect(user, callback));
}

int IMRVDecoder::DisconnectPacket(void* user, KXSignalCallback callback)
{
    return Unsubscribed(m_packetSignal.Disconnect(user, callback));
}

int IMRVDecoder::AddView(void* user, KXSignalCallback callback, KXWindowHandle window)
{
    int result = ForwardTo(m_show, &IKXShow::AddView, window);
    if (result == kOk && user && callback)
        result = m_show->Connect(window, user, callback);
    return Subscribed(result);
}

int IMRVDecoder::DisconnectView(void* user, KXSignalCallback callback, KXWindowHandle window)
{
    return ForwardTo(m_show, &IKXShow::Disconnect, window, user, callback);
}

int IMRVDecoder::RemoveView(void* user, KXSignalCallback callback, KXWindowHandle window)
{
    if (!m_show)
        return kWrongState;
    m_show->Disconnect(window, user, callback);
    m_show->RemoveView(window);
    return Unsubscribed(kOk);
}

int IMRVDecoder::EnableView(KXWindowHandle window, bool enable)
{
    if (!m_show)
        return kNotSupported;
    const int result = m_show->EnableView(window, enable);
    return enable ? Subscribed(result) : result;
}

int IMRVDecoder::Refresh(KXWindowHandle window, int)
{
    return m_show ? m_show->Refresh(window) : kNotSupported;
}

int IMRVDecoder::SetZoomRect(KXWindowHandle window, const KXRect* zoom)
{
    return m_show ? m_show->SetZoomRect(window, zoom) : kNotSupported;
}

int IMRVDecoder::EnableSmartDraw(KXWindowHandle window, bool enable)
{
    return ForwardTo(m_show, &IKXShow::EnableSmartDraw, window, enable);
}

int IMRVDecoder::SetDirectOverlay(KXWindowHandle window)
{
    return ForwardTo(m_show, &IKXShow::SetDirectOverlay, window);
}

int IMRVDecoder::SetDisplayMode(KXWindowHandle window, int mode, float ratio)
{
    return ForwardTo(m_show, &IKXShow::SetDisplayMode, window, mode, ratio);
}

int IMRVDecoder::SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay)
{
    return m_show ? m_show->SetOverlayWindow(window, overlay) : kNotSupported;
}

int IMRVDecoder::ReservedA(int, int)
{
    return m_show ? m_show->ReservedA() : kNotSupported;
}

// Decoding

void IMRVDecoder::AttachStep()
{
    m_worker->Attach(this, KXCallback<&IMRVDecoder::WorkerEntry>);
}

void IMRVDecoder::Wake()
{
    m_worker->PostToContext(this, kMessageWake);
}

bool IMRVDecoder::WakeWhenReady(const IKXDecoderVideo& decoder)
{
    // Set before the question, or the decoder could become ready in between and wake nobody.
    m_awaitsDecoder = true;
    if (decoder.IsBusy())
        return true;
    m_awaitsDecoder = false;
    return false;
}

void IMRVDecoder::OnDecoderReady(void*, KXEvent, void*, intptr_t)
{
    if (m_awaitsDecoder.exchange(false))
        Wake();
}

void IMRVDecoder::WorkerEntry(const CKXMessageT* message, uint64_t, int* wait)
{
    // A message only wakes the worker: a pass follows each.
    if (!message)
        WorkerStep(*wait);
}

int IMRVDecoder::CreateVideoDecoder()
{
    if (VideoDecoder())
        return kOk;
    KXPtr<IKXDecoderVideo> decoder = KXCore_Create<IKXDecoderVideo>();
    if (!decoder)
        return kFailed;
    decoder->SetOption(m_decoderOption);
    decoder->SetReadyCallback(this, KXCallback<&IMRVDecoder::OnDecoderReady>);
    decoder->Connect(this, KXCallback<&IMRVDecoder::OnDecoderEvent>);

    CKXGuard guard(m_stateLock);
    m_videoDecoder = std::move(decoder);
    return kOk;
}

void IMRVDecoder::DestroyVideoDecoder()
{
    m_worker->Detach(this, KXCallback<&IMRVDecoder::WorkerEntry>);

    const KXPtr<IKXDecoderVideo> decoder = KX_TakeGuarded(m_stateLock, m_videoDecoder);
    if (decoder) {
        decoder->SetReadyCallback(nullptr, nullptr);
        decoder->Disconnect(this, KXCallback<&IMRVDecoder::OnDecoderEvent>);
    }
}

KXPtr<IKXDecoderVideo> IMRVDecoder::VideoDecoder() const
{
    CKXGuard guard(m_stateLock);
    return m_videoDecoder;
}

int IMRVDecoder::FlushDecoder()
{
    const KXPtr<IKXDecoderVideo> decoder = VideoDecoder();
    return decoder ? decoder->Flush() : kOk;
}

int IMRVDecoder::SetDecoderOption(bool option)
{
    m_decoderOption = option;
    return kOk;
}

int IMRVDecoder::OnDecoderEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (data && code == KXEvent::FrameDecoded && param == kFrameIsNV12) {
        ForwardTo(m_show, &IKXShow::ShowNV12, *static_cast<const KXPictureNV12*>(data));
        return 0;
    }

    if (data && code == KXEvent::FrameDecoded)
        OnFrameDecoded(*static_cast<const CKXFrame*>(data));
    else if (data && code == KXEvent::AudioDecoded)
        m_sound.PlayDecoded(*static_cast<CPacket*>(data));
    return m_packetSignal.Emit(this, code, data, param);
}

void IMRVDecoder::OnFrameDecoded(const CKXFrame& frame)
{
    if (!frame.packet)
        return;
    if (frame.display) {
        ForwardTo(m_show, &IKXShow::PutFrame, &frame);
        SetFrameTime(frame.packet->GetTime());
    }
    if (const std::optional<MRVCover> cover = m_recorder.TakeCover(*frame.packet))
        Snapshot(nullptr, cover->url.c_str(), nullptr, cover->format);
}

CKXTime IMRVDecoder::FrameTime() const
{
    CKXGuard guard(m_stateLock);
    return m_frameTime;
}

void IMRVDecoder::SetFrameTime(const CKXTime& time)
{
    CKXGuard guard(m_stateLock);
    m_frameTime = time;
}

// Sound, pictures and recording

int IMRVDecoder::EnableAudio(bool enable)
{
    if (enable == m_flags.TestFlag(kPlayerSound))
        return kOk;
    if (!enable) {
        m_sound.StopAudioPlay();
        m_flags.ClearFlag(kPlayerSound);
        return kOk;
    }

    const int result = m_sound.StartAudioPlay();
    if (result == kOk)
        m_flags.SetFlag(kPlayerSound);
    return result;
}

int IMRVDecoder::Snapshot(KXPtr<CPacket>* picture, const char* url, CKXString* path, int format)
{
    KXPtr<CPacket> taken;
    if (const int result = ForwardTo(VideoDecoder(), &IKXDecoderVideo::Snapshot, taken, format); result != kOk)
        return result;
    if (!taken)
        return kFailed;

    const int result = url ? SavePicture(*taken, url, path) : kOk;
    if (result == kOk && picture)
        *picture = std::move(taken);
    return result;
}

int IMRVDecoder::SavePicture(CPacket& picture, const char* url, CKXString* path)
{
    KXRecordTarget file;
    int result = DescribeFile(url, file);
    // Before any folder is made for it.
    if (result == kOk && !KX_MayWrite(file.path, KXFileKind::Picture))
        result = kBadArgument;
    if (result == kOk)
        result = KX_MakeDirs(file.path);
    if (result == kOk)
        result = KX_WritePictureFile(file.path.c_str(), &picture);
    if (result == kOk && path)
        path->Assign(file.path.c_str());
    return result;
}

int IMRVDecoder::StartRecord(const char* url, CKXString* path, const char* coverUrl)
{
    if (!m_recorder.IsRecording()) {
        KXRecordTarget file;
        int result = DescribeFile(url, file);
        if (result == kOk)
            result = m_recorder.Start(url, file, coverUrl);
        if (result != kOk)
            return result;
        if (path)
            path->Assign(file.path.c_str());
    }
    // A recording begins with one.
    RequestKeyFrame();
    return kOk;
}

int IMRVDecoder::StopRecord()
{
    m_recorder.Stop();
    return kOk;
}

void IMRVDecoder::Record(CPacket& packet)
{
    if (const int result = m_recorder.Write(packet); result != kOk)
        OnRecordError(result);
}

void IMRVDecoder::OnRecordError(int error)
{
    if (!m_recorder.Stop())
        return;

    CKXMsg message;
    message.SetFlag(IKXStreamFileW::kBitRecordingEnded);
    message.SetValue(error);
    Tell(KXEvent::RecordFileClosed, &message);
}
