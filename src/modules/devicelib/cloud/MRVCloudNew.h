#pragma once

#include "devicelib/CloudSdk.h"
#include "devicelib/cloud/CloudLibraries.h"
#include "devicelib/net/OSWrappers.h"

#include <map>
#include <set>

namespace GX_LIB {

// The bridge to the second library. That has one state for the whole process, so the last bridge to stop shuts it down.
class MRVCloudNew final : public ICloudBridge {
public:
    // The library logs in with the certificates in the host program's folder, not with the user and password.
    bool Start(const std::string& host, uint16_t port, const char* user, const char* password) override;
    void Stop() override;
    void Interrupt() override { m_interrupted.Set(); }
    // -1 until the library has been ready once.
    int GetServiceState() override;

    int SubscribeIds(std::span<const std::string> cloudIds) override;
    int QueryIdState(const std::string& cloudId) override;
    bool CheckId(const std::string& cloudId) override;

    int AddPort(CloudPortRequest& request) override;
    int AddPortEx(const CloudPortRequest& request) override;
    void DelPort(uint16_t port) override { m_library.delPort(port); }

    int SetConfig(const char* section, const char* key, const char* value) override;
    int Apply() override;
    void SetStateCallback(StateCallback callback) override;
    void SetInvalidCallback(InvalidCallback callback) override;

private:
    static void OnSubState(int state, void* user);
    static void OnServiceAddress(intptr_t first, intptr_t second, void* user);
    static void OnInvalidId(intptr_t value, void* user);

    int Subscribe(std::span<const std::string> cloudIds);
    void AwaitService(const std::function<bool()>& isReady);

    MrvLibrary m_library;
    COSEvent m_interrupted;
    std::atomic<int> m_serviceState = -1;

    os::Mutex m_lock;
    std::map<std::string, std::string> m_settings;
    std::set<std::string> m_subscribed;
    int m_lastUstState = 0;
    bool m_mustResubscribe = false;

    // Under the process-wide lock that callbacks hold.
    StateCallback m_onState;
    InvalidCallback m_onInvalidId;
};

} // namespace GX_LIB
