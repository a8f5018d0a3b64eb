#include "KXNetSDK/upgrade/ZUTADeviceUpgradeEx.h"

#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/stream/StateMessage.h"
#include "kxbase/KXLog.h"

#include <mutex>

namespace {

constexpr int kStopCheckMs = 50;

} // namespace

IZUTADeviceUpgradeEx::IZUTADeviceUpgradeEx(ZUTAManagerPtr manager)
    : IZUTADeviceUpgrade(std::move(manager)), m_fallback([this] { FallBack(); })
{
}

int IZUTADeviceUpgradeEx::Open(const CKXUrl& url)
{
    if (m_session.Get() || Device())
        return kOk;
    m_url = url;
    const auto session = KXMake<CZUTAUpgrade>();
    session->Connect(this, KXCallback<&IZUTADeviceUpgradeEx::OnSessionEvent>);
    m_session.Replace(session);
    return kOk;
}

int IZUTADeviceUpgradeEx::Close()
{
    StopUpgrade();
    m_session.Close();
    if (IZUTADevice* device = Device())
        device->Events().Disconnect(this, KXCallback<&IZUTADeviceUpgradeEx::OnDeviceEvent>);
    return IZUTADeviceUpgrade::Close();
}

int IZUTADeviceUpgradeEx::SetCredentials(const char* encrypt, const char* decrypt)
{
    CKXGuard guard(m_settingsLock);
    m_keys = StreamKeys::From(encrypt, decrypt, nullptr);
    return kOk;
}

int IZUTADeviceUpgradeEx::StartUpgrade(const char* path)
{
    const KXPtr<CZUTAUpgrade> session = m_session.Get();
    if (!session)
        return kWrongState;
    CKXGuard guard(m_settingsLock);
    if (session->IsAttached())
        return kWrongState;
    m_path = path ? path : "";
    m_keys.GiveTo(*session);
    session->SetFileName(m_path);
    return session->Open(m_url);
}

int IZUTADeviceUpgradeEx::StopUpgrade()
{
    m_isStopping = true;
    // First, so that no refusal can start the fallback afterwards.
    if (const KXPtr<CZUTAUpgrade> session = m_session.Get()) {
        session->Stop();
        session->Status().Reset(kUpgradeIdle);
    }
    m_fallback.Join();
    m_isStopping = false;
    IZUTADeviceUpgrade::StopUpgrade();
    return kOk;
}

int IZUTADeviceUpgradeEx::GetState()
{
    const KXPtr<CZUTAUpgrade> session = m_session.Get();
    return (session ? session->Status() : m_status).GetState();
}

int IZUTADeviceUpgradeEx::GetProgress()
{
    const KXPtr<CZUTAUpgrade> session = m_session.Get();
    return (session ? session->Status() : m_status).PollProgress();
}

void IZUTADeviceUpgradeEx::OnSessionEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (CZUTAStreamBase::IsRefusalOfSessions(code, data)) {
        KX_Log("-==============unsupport new upgrade protocal!");
        if (m_fallback.Start() == kOk)
            return;
    }
    m_events.Emit(this, code, data, param);
}

void IZUTADeviceUpgradeEx::OnDeviceEvent(void*, KXEvent code, void* data, intptr_t param)
{
    // The starts and failures on a device's signal are those of its live streams.
    if (code != KXEvent::DeviceLogin && code != KXEvent::SourceStarted && code != KXEvent::SourceFailed)
        m_events.Emit(this, code, data, param);
}

void IZUTADeviceUpgradeEx::FallBack()
{
    m_session.Close();
    if (const int result = OpenEx(); result != kOk)
        return Notify(KXEvent::SetupRefused, result);

    int result = AwaitLogin();
    if (m_isStopping)
        return;
    std::unique_lock lock(m_settingsLock);
    const std::string path = m_path;
    lock.unlock();
    if (result == kOk)
        result = IZUTADeviceUpgrade::StartUpgrade(path.c_str());
    Notify(KXEvent::SourceStarted, result);
}

int IZUTADeviceUpgradeEx::OpenEx()
{
    {
        // Before the device is taken, which logs in with them.
        CKXGuard guard(m_settingsLock);
        IZUTADeviceUpgrade::SetCredentials(m_keys.encrypt.c_str(), m_keys.decrypt.c_str());
    }
    if (const int result = IZUTADeviceUpgrade::Open(m_url); result != kOk)
        return result;
    IZUTADevice& device = *Device();
    device.Events().Connect(this, KXCallback<&IZUTADeviceUpgradeEx::OnDeviceEvent>);
    // A device for which only sessions were asked has not logged in.
    device.SetAccessProtocol(kAccessLibrary);
    return device.Connect(false);
}

// In short waits, so that a stop need not sit out a device that does not answer.
int IZUTADeviceUpgradeEx::AwaitLogin()
{
    IZUTADevice& device = *Device();
    CKXTimeout limit(uint32_t(LoginWaitMs(device)));
    while (device.WaitLogin(kStopCheckMs) != kOk && device.GetLoginResult() == kOk) {
        if (m_isStopping || limit.IsExpired())
            return kTimeout;
    }
    return device.GetLoginResult();
}

void IZUTADeviceUpgradeEx::Notify(KXEvent code, int value)
{
    if (value != kOk)
        m_status.SetState(kUpgradeFailed);
    CKXMsg message = MakeStateMessage(m_url, value);
    m_events.Emit(this, code, &message);
}
