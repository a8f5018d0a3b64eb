#include "KXNetSDK/stream/ZUTAStreamLive.h"

#include "KXNetSDK/device/ZUTADevice.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/manager/ZUTAManager.h"
#include "KXNetSDK/session/LiveSession.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <mutex>

namespace {

constexpr int kCombinedChannel = 255;

std::atomic<int> g_sequence = 0;

template <class Operation, class... Arguments>
int AskSession(const CSessionSlot<IKXStream>& slot, Operation operation, Arguments... arguments)
{
    const KXPtr<IKXStream> session = slot.Get();
    return session ? (session.Get()->*operation)(arguments...) : kNotSupported;
}

} // namespace

// A log line of the adapter, whose format begins with four fields: the adapter, the device, the channel and the stream.
#define LIVE_LOG(format)                                                                                               \
    KX_Log(format, static_cast<const void*>(this), static_cast<const void*>(&m_device), Channel() + 1, m_stream + 1)

IZUTAStreamLive::IZUTAStreamLive(IZUTADevice& device, const LiveAddress& address)
    : m_device(device), m_idc(address.idc), m_sequence(++g_sequence), m_stream(address.stream)
{
}

IZUTAStreamLive::~IZUTAStreamLive()
{
    StopSession();
}

int IZUTAStreamLive::Open(const CKXUrl& url)
{
    {
        CKXGuard guard(m_mutex);
        Url() = url;
        SetState(kStreamOpened);
    }
    return OnStart();
}

int IZUTAStreamLive::Close()
{
    CKXGuard guard(m_mutex);
    OnStop();
    SetOnlyState(kStreamCreated);
    return kOk;
}

int IZUTAStreamLive::OnStart()
{
    return Notify(StartLocked());
}

IZUTAStreamLive::Outcome IZUTAStreamLive::StartLocked()
{
    CKXGuard guard(m_mutex);
    if (!TestState(kStreamOpened) || TestState(kStreamEnded))
        return {kWrongState};
    if (TestState(kStreamRunning) || m_isStarting)
        return {kOk};
    Outcome outcome = m_device.UsesSessions() ? PlayOverSession() : Play();
    KX_Log("%s(this=%p, seq = %d), uri = %s, port = %d\n", "IZUTAStreamLive::OnStart", static_cast<void*>(this),
           m_sequence, Url().ForLog().c_str(), m_device.GetUrl().Port());
    return outcome;
}

IZUTAStreamLive::Outcome IZUTAStreamLive::Play()
{
    StopSession();
    ClearState(kStreamRunning);
    if (m_device.WaitLogin(0) != kOk)
        return {kOk};
    if (const int result = m_device.GetLoginResult(); result != kOk)
        return {result, KXEvent::SourceFailed, MakeMessage(result)};

    m_isStarting = true;
    m_device.QueueStart(this,
                        [live = KXPtr<IZUTAStreamLive>::Retain(this), ticket = m_ticket] { live->StartPlay(ticket); });
    return {kOk};
}

void IZUTAStreamLive::StartPlay(int ticket)
{
    int playType = kPlayMainStream;
    {
        CKXGuard guard(m_mutex);
        if (ticket != m_ticket)
            return;
        playType += m_stream;
    }
    KX_Log("+===========>old connect protocol!");
    // A login of its own and the play's sub-link both wait for the device. A stop during the login leaves the device
    // unasked, as a play that it asked for would replace the sub-link of a stream that goes on.
    const SdkHandle login = m_device.GetLoginHandle(playType);
    if (CKXGuard guard(m_mutex); ticket != m_ticket)
        return;
    const SdkHandle play =
        SDK_RealPlayByType(login, Channel(), playType, HasIpv6Host(m_device.GetUrl()) ? kLinkTcpV6 : kLinkTcp);
    const int error = play ? kOk : SDK_GetLastError();

    std::unique_lock lock(m_mutex);
    if (ticket != m_ticket) {
        lock.unlock();
        if (play)
            SDK_StopRealPlay(play);
        return;
    }
    Outcome outcome = TakePlay(login, play, error);
    lock.unlock();
    Notify(std::move(outcome));
}

// Under m_mutex.
IZUTAStreamLive::Outcome IZUTAStreamLive::TakePlay(SdkHandle login, SdkHandle play, int error)
{
    m_isStarting = false;
    if (!play) {
        SetState(kStreamEnded);
        LIVE_LOG("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, Open Stream Error.\n");
        return {kFailed, KXEvent::SourceFailed, MakeMessage(error)};
    }
    if (!SDK_SetRealDataCallBack(play, OnRealData, this)) {
        SDK_StopRealPlay(play);
        SetState(kStreamEnded);
        LIVE_LOG("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, Set Stream Callback Error.\n");
        return {kFailed};
    }
    m_login = login;
    m_play = play;
    RequestKeyFrame();
    SetState(kStreamRunning);
    return {kOk, KXEvent::SourceStarted, MakeMessage(kOk)};
}

IZUTAStreamLive::Outcome IZUTAStreamLive::PlayOverSession()
{
    if (m_session.Get())
        return {kOk};
    if (!m_device.IsReachable())
        return {kWrongState};

    const auto session = KXMake<CZUTAStreamLive>();
    session->Connect(this, KXCallback<&IZUTAStreamLive::OnSessionEvent>);
    session->SetAutoReconnect(m_device.Manager().Config().autoReconnect);
    m_session.Replace(session);
    const int result = m_device.OpenSession(*session, Url());
    if (result == kOk)
        return {kOk};
    m_session.Close();
    SetState(kStreamEnded);
    LIVE_LOG("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, Open Stream Error.\n");
    return {kFailed, KXEvent::SourceFailed, MakeMessage(result)};
}

// It never takes the mutex, as stopping waits for it.
void IZUTAStreamLive::OnSessionEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (code == KXEvent::SourceStarted)
        SetState(kStreamRunning);
    if (code == KXEvent::PacketReceived)
        OnRecvPacket(*static_cast<CPacket*>(data));
    else if (code == KXEvent::SourceStarted || code == KXEvent::SourceFailed)
        Notify({kOk, code, MakeMessage(static_cast<const CKXMsg*>(data)->GetValue())});
    else if (!m_device.FallsBackAfter(code, data))
        Emit(code, data, param);
}

int IZUTAStreamLive::Notify(Outcome outcome)
{
    if (outcome.message)
        m_device.Events().Emit(&m_device, outcome.event, &*outcome.message);
    return outcome.result;
}

int IZUTAStreamLive::OnStop()
{
    CKXGuard guard(m_mutex);
    SetState(kStreamEnded);
    StopSession();
    LIVE_LOG("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, Close Stream OK.\n");
    return kOk;
}

void IZUTAStreamLive::OnChannelGone()
{
    {
        CKXGuard guard(m_mutex);
        if (TestState(kStreamEnded))
            return;
        SetState(kStreamEnded);
        StopSession();
        LIVE_LOG("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, The device has no such channel any more.\n");
    }
    Notify({kNotFound, KXEvent::SourceFailed, MakeMessage(kNotFound)});
}

void IZUTAStreamLive::Revive()
{
    CKXGuard guard(m_mutex);
    if (TestState(kStreamEnded)) {
        ClearState(kStreamRunning);
        ClearState(kStreamEnded);
    }
}

void IZUTAStreamLive::StopSession()
{
    ++m_ticket;
    m_isStarting = false;
    m_session.Close();
    if (const SdkHandle play = std::exchange(m_play, nullptr)) {
        SDK_SetRealDataCallBack(play, nullptr, nullptr);
        SDK_StopRealPlay(play);
    }
}

int IZUTAStreamLive::SendData(intptr_t ids)
{
    if (const KXPtr<IKXStream> session = m_session.Get())
        return session->SendData(ids);
    std::unique_lock lock(m_mutex);
    if (!m_play)
        return kNotSupported;
    // The play types beyond these are previews, whose data are no frames.
    if (ids < 1 || ids > LiveAddress::kStreamCount)
        return kBadArgument;
    m_stream = int(ids) - 1;
    Outcome outcome = Play();
    lock.unlock();
    return Notify(std::move(outcome));
}

int IZUTAStreamLive::RequestKeyFrame()
{
    if (const KXPtr<IKXStream> session = m_session.Get())
        return session->RequestKeyFrame();
    CKXGuard guard(m_mutex);
    if (!m_play)
        return kWrongState;
    return SDK_MakeKeyFrame(m_login, Channel(), m_stream) ? kOk : kFailed;
}

// A session that is made later takes the device's keys.
int IZUTAStreamLive::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    AskSession(m_session, &IKXStream::SetKeys, encrypt, decrypt, media);
    return kOk;
}

int IZUTAStreamLive::Pause()
{
    return AskSession(m_session, &IKXStream::Pause);
}

int IZUTAStreamLive::Resume()
{
    return AskSession(m_session, &IKXStream::Resume);
}

int IZUTAStreamLive::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    return AskSession(m_session, &IKXStream::SendUserData, kind, first, second);
}

int IZUTAStreamLive::SendRequest(int first, int second)
{
    return AskSession(m_session, &IKXStream::SendRequest, first, second);
}

int IZUTAStreamLive::SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third)
{
    return AskSession(m_session, &IKXStream::SendBuffers, kind, first, second, third);
}

// Ending a play waits for this callback, so whatever arrives belongs to the current one.
void IZUTAStreamLive::OnRealData(SdkHandle, int, const uint8_t* data, int length, void* user)
{
    if (data && length > 0)
        static_cast<IZUTAStreamLive*>(user)->OnSdkData({data, size_t(length)});
}

int IZUTAStreamLive::Channel() const
{
    return m_idc == 0 ? kCombinedChannel : int(m_idc) - 1;
}
