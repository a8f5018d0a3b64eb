#include "KXNetSDK/stream/ZUTAStreamLive.h"

#include "KXNetSDK/device/ZUTADevice.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <mutex>

namespace {

constexpr int kCombinedChannel = 255;

std::atomic<int> g_sequence = 0;

} // namespace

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
    if (TestState(kStreamRunning))
        return {kOk};
    Outcome outcome = Play();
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

    KX_Log("+===========>old connect protocol!");
    const int playType = kPlayMainStream + m_stream;
    m_login = m_device.GetLoginHandle(playType);
    m_play = SDK_RealPlayByType(m_login, Channel(), playType, HasIpv6Host(m_device.GetUrl()) ? kLinkTcpV6 : kLinkTcp);
    if (!m_play) {
        SetState(kStreamEnded);
        Log("Open Stream Error.");
        return {kFailed, KXEvent::SourceFailed, MakeMessage(SDK_GetLastError())};
    }
    if (!SDK_SetRealDataCallBack(m_play, OnRealData, this)) {
        StopSession();
        SetState(kStreamEnded);
        Log("Set Stream Callback Error.");
        return {kFailed};
    }
    RequestKeyFrame();
    SetState(kStreamRunning);
    return {kOk, KXEvent::SourceStarted, MakeMessage(kOk)};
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
    Log("Close Stream OK.");
    return kOk;
}

void IZUTAStreamLive::StopSession()
{
    if (const SdkHandle play = std::exchange(m_play, nullptr)) {
        SDK_SetRealDataCallBack(play, nullptr, nullptr);
        SDK_StopRealPlay(play);
    }
}

int IZUTAStreamLive::SendData(intptr_t ids)
{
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
    CKXGuard guard(m_mutex);
    if (!m_play)
        return kWrongState;
    return SDK_MakeKeyFrame(m_login, Channel(), m_stream) ? kOk : kFailed;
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

void IZUTAStreamLive::Log(const char* what) const
{
    KX_Log("===>ZUTAStreamLive(%p/%p): idc = %d, ids = %d, %s\n", static_cast<const void*>(this),
           static_cast<const void*>(&m_device), Channel() + 1, m_stream + 1, what);
}
