#pragma once

#include "KXNetSDK/manager/ZUTAManager.h"
#include "KXNetSDK/upgrade/UpgradeStatus.h"

// Maintains a device through the device network library, on the login that all its users share.
// What needs the login waits for it. The state and the progress never wait.
class IZUTADeviceUpgrade : public IKXDevice {
public:
    explicit IZUTADeviceUpgrade(ZUTAManagerPtr manager) : m_manager(std::move(manager)) {}

    const char* GetName() const override { return kPluginName; }
    const char* GetScheme() const override { return "zuta"; }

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
    // Gives what the call does with the login, or why it cannot be made now.
    int WhileIdle(const std::function<int(SdkHandle login)>& call);
    static void OnProgress(SdkHandle device, SdkHandle upgrade, int total, int value, void* user);

    // The library's callback never takes it, as stopping waits for that.
    mutable CKXMutex m_lock;
    ZUTADevicePtr m_device;
    SdkHandle m_upgrade = nullptr;
    // The library has reported success or failure of the running upgrade.
    std::atomic<bool> m_hasVerdict = false;
};
