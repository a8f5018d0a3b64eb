#pragma once

#include "devicelib/CloudSdk.h"
#include "devicelib/cloud/CloudLibraries.h"
#include "devicelib/net/OSWrappers.h"

#include <set>

namespace GX_LIB {

// The bridge to the first library, which has one port server for each login.
class CP2P final : public ICloudBridge {
public:
    static void UseFixedServer();

    bool Start(const std::string& host, uint16_t port, const char* user, const char* password) override;
    void Stop() override;
    void Interrupt() override { m_interrupted.Set(); }
    int GetServiceState() override { return kServiceReady; }

    int SubscribeIds(std::span<const std::string> cloudIds) override;
    int QueryIdState(const std::string& cloudId) override;
    bool CheckId(const std::string& cloudId) override { return QueryIdState(cloudId) > 0; }

    int AddPort(CloudPortRequest& request) override;
    int AddPortEx(const CloudPortRequest& request) override { return CheckId(request.cloudId) ? 0 : -1; }
    void DelPort(uint16_t port) override { m_library.delPort(m_server, port); }

private:
    // False when the library knew the identifier already.
    bool Announce(const std::string& cloudId);
    void RequestStates();

    P2PLibrary m_library;
    void* m_server = nullptr;
    COSEvent m_interrupted;

    os::Mutex m_lock; // held while the library is told of identifiers and asked about them
    std::set<std::string> m_announced;
    int32_t m_query = -1;
};

} // namespace GX_LIB
