#pragma once

#include "KXNetSDK/cloud/CloudServers.h"
#include "KXNetSDK/cloud/MRVCheckConnect.h"
#include "KXNetSDK/device/ZUTADevice.h"
#include "KXNetSDK/manager/ZUTAConfig.h"
#include "kxbase/KXThread.h"

#include <functional>

// One user's hold on a device, which goes back through IZUTAManager::ReleaseDevice. It must not outlive the manager.
struct ZUTADeviceReleaser {
    void operator()(IZUTADevice* device) const;
};
using ZUTADevicePtr = std::unique_ptr<IZUTADevice, ZUTADeviceReleaser>;

// Runs the device network library, and shares one logged-in device among all who name it. Logging out may take long,
// so a device that has lost its last user is deleted on the manager's thread.
// Lock order: the device list, the dead list, a device's own locks.
class IZUTAManager final : public CKXThread {
public:
    IZUTAManager() : CKXThread("ZUTAManager") {}
    ~IZUTAManager() override;

    // Starts the library and the thread; kFailed when the library does not start.
    int LoadConfig(const CKXXmlNode* configuration);
    // Logs every device out. Those that are still held stay valid, but do nothing more.
    void Shutdown();

    // The device of the URL and the keys, whose login has begun; no keys are empty ones. Only those who name the same
    // device with the same login keys share it, so that each logs in and logs in again with its own keys. A user
    // whose keys change takes the device of the new keys in place of the one that it holds.
    int GetDevice(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys = nullptr);
    // The same, but with a login of its own that nobody else is given.
    int CreateDevice(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys = nullptr);
    // Only a device's main login is found.
    int FindByLoginHandle(ZUTADevicePtr& device, SdkHandle login);

    // For cloud devices, each of which gives its server back.
    INIMBServer& GetServer(const CKXUrl& url) { return m_servers.GetServer(url); }
    void ReleaseServer(const INIMBServer& server) { m_servers.ReleaseServer(server, m_config.deletesServers); }

    int SetCustomID(const std::string& text);
    std::string GetCustomID() const;
    const ZUTAConfig& Config() const { return m_config; }

private:
    friend struct ZUTADeviceReleaser;

    struct Entry {
        std::unique_ptr<IZUTADevice> device;
        bool isShared;
    };

    int Acquire(ZUTADevicePtr& device, const std::string& url, const StreamKeys* keys, bool isShared);
    std::unique_ptr<IZUTADevice> MakeDevice(const CKXUrl& url);
    int ReleaseDevice(IZUTADevice* device);

    int Run() override;
    // Closes and deletes the first dead device that matches; false when none does.
    bool DeleteDead(const std::function<bool(const IZUTADevice&)>& matches);
    void DeleteAllDead();
    void Sweep();

    ZUTAConfig m_config;
    bool m_hasStartedLibrary = false;
    CCloudServers m_servers;
    IMRVCheckConnect m_cloudWatchdog;

    mutable CKXMutex m_customIdLock;
    std::string m_customId;

    CKXMutex m_deviceLock;
    std::vector<Entry> m_devices;
    bool m_isShutDown = false;

    CKXMutex m_deadLock;
    std::vector<std::unique_ptr<IZUTADevice>> m_dead;
};

// The module's objects keep the manager, so that one which outlives the module can still give its device back.
using ZUTAManagerPtr = std::shared_ptr<IZUTAManager>;
