#pragma once

#include "KXNetSDK/manager/ZUTAManager.h"
#include "KXNetSDK/upgrade/UpgradeStatus.h"

// Maintains a device through the device network library, on the login that all its users share.
// What needs the login waits for it, but for the start of an upgrade, which waits on the device's task and tells how
// it ends by the state. The state and the progress never wait.
//
// Its listeners hear only the device's own events: DeviceLogin for an accepted login, DeviceDisconnected for a lost
// link or a refused or failed login, and DeviceReconnected; each with a CKXMsg of the device's value. A new listener
// first hears the state that the device is in, if its login has ended.
class IZUTADeviceUpgrade : public IKXDevice {
public:
    explicit IZUTADeviceUpgrade(ZUTAManagerPtr manager) : m_manager(std::move(manager)) {}

    const char* GetName() const override { return kPluginName; }
    const char* GetScheme() const override { return "zuta"; }

    // Before Open, or afterwards: a device that logs in with other keys is then given up for one of these keys.
    // kWrongState while an upgrade runs.
    int SetCredentials(const char* encrypt, const char* decrypt) override;
    int Open(const CKXUrl& url) override;
    int Close() override;
    int Connect(void* user, KXSignalCallback callback) override;
    int Disconnect(void* user, KXSignalCallback callback) override;

    int StartUpgrade(const char* path) override;
    int StopUpgrade() override;
    int GetState() override { return m_status.GetState(); }
    int GetProgress() override { return m_status.PollProgress(); }

    // kWrongState from the start of an upgrade until it is stopped.
    int ImportConfig(const char* path) override;
    int ExportConfig(const char* path) override;
    int DownloadCert(const char* path, int value) override;
    int InstallCert(const char* path, int value) override;
    int QueryAbility(int bit) override;
    int GetChannelCount() override;

protected:
    // Null while it is closed.
    IZUTADevice* Device() const;
    static int LoginWaitMs(const IZUTADevice& device);

    const ZUTAManagerPtr m_manager;
    CUpgradeStatus m_status;

private:
    void FinalRelease() override;
    int CheckLogin();
    int Rekey(ZUTADevicePtr& previous);
    void Begin(IZUTADevice& device, const std::string& path, uint64_t ticket);
    // Gives what the call does with the login, or why it cannot be made now.
    int WhileIdle(const std::function<int(SdkHandle login)>& call);
    static void OnProgress(SdkHandle device, SdkHandle upgrade, int total, int value, void* user);
    // Whether a stop has overtaken the start that waits for the device.
    static bool IsStartAbandoned(void* user);
    // Notes the start that is to wait, unless a stop has overtaken it already.
    bool Await(uint64_t ticket);
    void OnDeviceEvent(void* sender, KXEvent code, void* data, intptr_t param);
    // What a listener hears of this event of the device, if anything.
    static std::optional<KXEvent> StateEventOf(KXEvent code, int value);
    static std::optional<KXEvent> CurrentState(const IZUTADevice& device);

    // The library's callback never takes it, as stopping waits for that.
    mutable CKXMutex m_lock;
    std::string m_url;
    StreamKeys m_keys;
    ZUTADevicePtr m_device;
    SdkHandle m_upgrade = nullptr;
    // Counts the stops, so that a start that a stop has overtaken gives up what it made.
    uint64_t m_ticket = 0;
    // Of the start that waits in the library for the device's word.
    uint64_t m_waitingTicket = 0;
    // The library has reported success or failure of the running upgrade.
    std::atomic<bool> m_hasVerdict = false;

    IKXSignal m_stateEvents;
};
