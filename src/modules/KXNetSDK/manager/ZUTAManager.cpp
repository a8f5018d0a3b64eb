#include "KXNetSDK/manager/ZUTAManager.h"

#include "KXNetSDK/cloud/CloudDevices.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/manager/LibraryEvents.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <algorithm>

namespace {

constexpr int kMessageDeleteDevice = 102;
constexpr int kSweepIntervalMs = 1000;
constexpr int kSweepLoginWaitMs = 10;
constexpr SdkNetParams kNetParams{.loginWaitMs = 5000, .connectTimeoutMs = 1000, .ignored2 = 1, .configWaitMs = 3000};

const char* TextOrNull(const std::string& text)
{
    return text.empty() ? "NULL" : text.c_str();
}

ZUTADevicePtr Hold(IZUTADevice& device)
{
    device.AddRef();
    return ZUTADevicePtr(&device);
}

} // namespace

void ZUTADeviceReleaser::operator()(IZUTADevice* device) const
{
    device->Manager().ReleaseDevice(device);
}

IZUTAManager::~IZUTAManager()
{
    Shutdown();
}

int IZUTAManager::LoadConfig(const CKXXmlNode* configuration)
{
    m_config = ZUTAConfig::Read(configuration);
    ListenToLibrary(this);
    if (m_config.startsLibrary) {
        m_hasStartedLibrary = SDK_Init(OnLibDisconnect, this);
        if (!m_hasStartedLibrary) {
            KX_Log("===>libmodel initialize failed!\n");
            return kFailed;
        }
    }
    if (m_config.autoReconnect)
        SDK_SetReconnectCallback(OnLibReconnect, this);
    if (m_config.hasFixedServer)
        SDK_UseFixedCloudServer();
    SDK_SetNetParams(&kNetParams);
    m_customId = m_config.customId;
    SDK_SetCustomID(m_customId.c_str());
    SDK_SetMessageCallback(OnLibMessage, this);
    KX_Log("===>libmodel initialized!, custom id = %s, autorecon = %d\n", TextOrNull(m_customId),
           m_config.autoReconnect);
    return Start();
}

void IZUTAManager::Shutdown()
{
    StopListeningToLibrary(this);
    std::vector<ZUTADevicePtr> held;
    {
        CKXGuard guard(m_deviceLock);
        m_isShutDown = true;
        for (const Entry& entry : m_devices)
            held.push_back(Hold(*entry.device));
    }
    for (const ZUTADevicePtr& device : held)
        device->Close();
    held.clear();

    Stop();
    DeleteAllDead();
    if (std::exchange(m_hasStartedLibrary, false)) {
        SDK_Cleanup();
        KX_Log("===>libmodel cleanup!\n");
    }
    m_servers.DeleteAll();
    m_cloudWatchdog.Stop();
}

int IZUTAManager::GetDevice(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys)
{
    return Acquire(device, url, keys, true);
}

int IZUTAManager::CreateDevice(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys)
{
    return Acquire(device, url, keys, false);
}

int IZUTAManager::Acquire(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys, bool isShared)
{
    const CKXUrl parsed(url);
    const std::optional<std::string> key = DeviceKeyOf(parsed);
    const std::optional<uint32_t> protocol = AccessProtocolOf(parsed);
    if (!key || !protocol)
        return kBadArgument;
    const StreamKeys loginKeys = keys ? *keys : StreamKeys{};

    CKXGuard guard(m_deviceLock);
    if (m_isShutDown)
        return kWrongState;
    for (const Entry& entry : m_devices) {
        if (isShared && entry.isShared && entry.device->MatchesKey(*key) && entry.device->HasLoginKeys(loginKeys)) {
            device = Hold(*entry.device);
            device->SetAccessProtocol(*protocol);
            device->Connect(false);
            return kOk;
        }
    }

    std::unique_ptr<IZUTADevice> made = MakeDevice(parsed);
    if (!made)
        return kNotSupported;
    made->SetAccessProtocol(*protocol);
    made->SetCredentials(loginKeys);
    if (const int result = made->Open(*key, url); result != kOk)
        return result;
    device = Hold(*made);
    m_devices.push_back({std::move(made), isShared});
    return kOk;
}

std::unique_ptr<IZUTADevice> IZUTAManager::MakeDevice(const CKXUrl& url)
{
    if (url.HasScheme("zuta"))
        return std::make_unique<IZUTADevice>(*this);
    if (url.HasScheme("nimb"))
        return std::make_unique<INIMBDevice>(*this, m_cloudWatchdog);
    if (url.HasScheme("mrvs"))
        return std::make_unique<IMRVDevice>(*this);
    return nullptr;
}

int IZUTAManager::FindByLoginHandle(ZUTADevicePtr& device, SdkHandle login)
{
    if (!login)
        return kNullObject;
    CKXGuard guard(m_deviceLock);
    for (const Entry& entry : m_devices) {
        if (entry.device->GetMainLogin() == login) {
            device = Hold(*entry.device);
            return kOk;
        }
    }
    return kNotFound;
}

int IZUTAManager::ReleaseDevice(IZUTADevice* device)
{
    CKXGuard guard(m_deviceLock);
    const auto entry = std::find_if(m_devices.begin(), m_devices.end(),
                                    [device](const Entry& other) { return other.device.get() == device; });
    if (entry == m_devices.end())
        return kNotFound;
    // One reference is the manager's own.
    if (device->Release() > 1)
        return kOk;

    device->MarkReleased();
    {
        CKXGuard deadGuard(m_deadLock);
        m_dead.push_back(std::move(entry->device));
    }
    m_devices.erase(entry);
    KXPostMessage(kMessageDeleteDevice, device);
    return kOk;
}

int IZUTAManager::SetCustomID(const std::string& text)
{
    CKXGuard guard(m_customIdLock);
    m_customId = text;
    SDK_SetCustomID(text.c_str());
    KX_Log("===>libmodel change custom id!, custom id = %s\n", TextOrNull(text));
    return kOk;
}

std::string IZUTAManager::GetCustomID() const
{
    CKXGuard guard(m_customIdLock);
    return m_customId;
}

int IZUTAManager::Run()
{
    while (IsRunning()) {
        CKXMessageT message;
        GetMessage(message, kSweepIntervalMs);
        // The sweep may have been quicker than the message.
        if (message.id == kMessageDeleteDevice)
            DeleteDead([&](const IZUTADevice& device) { return &device == message.object; });
        Sweep();
    }
    DeleteAllDead();
    return kOk;
}

void IZUTAManager::Sweep()
{
    IZUTADevice* first = nullptr;
    {
        CKXGuard guard(m_deadLock);
        if (!m_dead.empty())
            first = m_dead.front().get();
    }
    // While this thread runs, no other deletes.
    if (first && first->WaitLogin(kSweepLoginWaitMs) == kOk)
        DeleteDead([first](const IZUTADevice& device) { return &device == first; });
}

bool IZUTAManager::DeleteDead(const std::function<bool(const IZUTADevice&)>& matches)
{
    std::unique_ptr<IZUTADevice> device;
    {
        CKXGuard guard(m_deadLock);
        const auto found = std::find_if(m_dead.begin(), m_dead.end(), [&](const auto& dead) { return matches(*dead); });
        if (found == m_dead.end())
            return false;
        device = std::move(*found);
        m_dead.erase(found);
    }
    device->Close();
    return true;
}

void IZUTAManager::DeleteAllDead()
{
    while (DeleteDead([](const IZUTADevice&) { return true; })) {
    }
}
