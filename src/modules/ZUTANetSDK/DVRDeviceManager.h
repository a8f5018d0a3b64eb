#pragma once

#include "ZUTANetSDK/DVRDevice.h"

// Shares one device among the users of the same address and login. Its thread ends those that nobody uses, so that
// a user never waits for a worker, or for itself.
class IDVRDeviceManager final : public CKXThread {
public:
    IDVRDeviceManager();
    ~IDVRDeviceManager() override;

    int GetDevice(std::shared_ptr<IDVRDevice>& device, const CKXUrl& url);
    void SetCustomId(const std::string& customId);

private:
    int Run() override;
    void Sweep(bool evenIfUsed);
    std::string GetCustomId();

    CKXMutex m_lock;
    std::string m_customId = "C0000";
    std::vector<std::shared_ptr<IDVRDevice>> m_devices;
    CKXThreadPool m_pool{16, "DVRDeviceWorker", kLevelNormal};
};
