#include "devicelib/services/Manager.h"

#include "devicelib/services/AfterLogin.h"

#include <cstring>

namespace GX_LIB {

namespace {

constexpr int kLoginWaitMs = 20'000;
constexpr int kHalfTickMs = 500;

int LastErrorOfLogin(int loginError)
{
    constexpr int kLastKnownError = 12;
    if (loginError == kLoginNoConnection)
        return SDK_ERR_LOGIN_CONNECT;
    if (loginError < 1 || loginError > kLastKnownError || loginError == 8)
        return SDK_ERR_LOGIN_OTHER;
    return SDK_ERR_LOGIN_FIRST + (loginError - 1);
}

// As the message callback hands it on: a 32-bit number in the machine's order.
Bytes NumberBytes(int32_t number)
{
    Bytes bytes(sizeof(number));
    std::memcpy(bytes.data(), &number, sizeof(number));
    return bytes;
}

} // namespace

// Never destroyed, as no thread may be joined while the library unloads.
CDvrManager& CDvrManager::Instance()
{
    static CDvrManager& manager = *new CDvrManager;
    return manager;
}

int CDvrManager::Init(SdkDisconnectCallback onDisconnect, void* user)
{
    std::lock_guard lock(m_startLock);
    if (m_startCount++ > 0)
        return SDK_ALREADY_STARTED;
    m_events.SetDisconnectCallback(onDisconnect, user);
    if (Start())
        return SDK_OK;
    Cleanup();
    return SDK_ERR_INIT;
}

int CDvrManager::Cleanup()
{
    std::lock_guard lock(m_startLock);
    if (m_startCount == 0 || --m_startCount > 0)
        return SDK_OK;
    return Stop();
}

bool CDvrManager::Start()
{
    m_timerResolution.emplace();
    m_transport = &kTransportTable;
    return kTransportTable.start() &&
           std::all_of(m_modules.begin(), m_modules.end(), [](IDvrModule* module) { return module->Start(); }) &&
           m_events.Start() && m_tickThread.Create([this] { TickThreadProc(); });
}

int CDvrManager::Stop()
{
    m_transport = nullptr;
    m_events.SetDisconnectCallback(nullptr, nullptr);
    m_events.SetReconnectCallback(nullptr, nullptr);

    bool hasFailed = false;
    for (IDvrModule* module : m_modules)
        hasFailed |= module->Stop() < 0;
    for (const KXPtr<CDvrDevice>& device : m_devices.All()) {
        if (Logout(*device) < 0) {
            hasFailed = true;
            Drop(*device);
        }
    }

    m_events.Stop();
    m_tickThread.Terminate();
    kTransportTable.stop();
    m_timerResolution.reset();
    return hasFailed ? SDK_ERR_CLEANUP : SDK_OK;
}

void CDvrManager::SetNetParams(const SdkNetParams& params)
{
    m_indirectLoginWaitMs = params.loginWaitMs;
    m_loginOption = uint8_t(params.loginOption);
    m_config.SetDefaultWait(params.configWaitMs);
    m_transport = &kTransportTable;
    kTransportTable.setConnectTimeout(params.connectTimeoutMs);
}

SdkHandle CDvrManager::Login(DvrLoginParams params, SdkDeviceInfo& info, int& loginError)
{
    const int type = params.loginType;
    params.waitMs = type == kLoginRegistered || type == kLoginRelay ? m_indirectLoginWaitMs.load() : kLoginWaitMs;
    params.autoReconnect = m_events.HasReconnectCallback();
    params.loginOption = m_loginOption;
    // After a refusal the device stays as the disconnect callback has announced it, and the message says why.
    params.stateHook = [this](CDvrDevice& device, DvrStateReport report) {
        if (report == DvrStateReport::Changed)
            m_events.QueueState(device);
        else
            m_events.QueueMessage(
                {&device, device.Host(), device.Port(), kSdkMessageReloginRefused, NumberBytes(device.ReloginError())});
    };

    const uint64_t deadlineMs = os::TickMs() + params.waitMs;
    const KXPtr<CDvrDevice> device = kTransportTable.login(std::move(params), loginError);
    if (!device)
        return FailWith(LastErrorOfLogin(loginError));
    m_devices.Add(device);
    // A loss while the login ended was told to no one, as the device was not listed yet.
    if (!device->IsOnline() || !device->Links().Main().Transport().IsConnected())
        device->OnDisconnect();
    if ((type == kLoginMulticast || type == kLoginUdp) &&
        !OpenReceiversFromNetRecord(*device, type == kLoginMulticast)) {
        Drop(*device);
        return nullptr;
    }
    const std::optional<SdkDeviceInfo> gathered = GatherDeviceInfo(*device, deadlineMs);
    if (!gathered) {
        Drop(*device);
        loginError = kLoginNoAnswer;
        return FailWith(LastErrorOfLogin(loginError));
    }
    info = *gathered;
    return device.Get();
}

int CDvrManager::Logout(CDvrDevice& device)
{
    for (IDvrModule* module : m_modules)
        if (module->DropDevice(device) < 0)
            return SDK_ERR_CLEANUP;
    Drop(device);
    return SDK_OK;
}

void CDvrManager::Drop(CDvrDevice& device)
{
    device.Close();
    m_devices.Remove(device);
    m_events.DropDevice(device);
}

KXPtr<CDvrDevice> CDvrManager::CheckDevice(SdkHandle handle) const
{
    KXPtr<CDvrDevice> device = m_devices.Find(handle);
    if (!device)
        DvrSetLastError(SDK_ERR_INVALID_HANDLE);
    return device;
}

// Ticks and re-login steps take turns.
void CDvrManager::TickThreadProc()
{
    for (bool isTick = true; m_tickThread.Rest(kHalfTickMs); isTick = !isTick) {
        for (const KXPtr<CDvrDevice>& device : m_devices.All()) {
            if (isTick)
                device->SetInfo(kItemTick);
            else if (m_events.HasReconnectCallback() && device->Info().Number(kItemReloginPending) == 1)
                device->SetInfo(kItemReloginStep);
        }
    }
}

} // namespace GX_LIB
