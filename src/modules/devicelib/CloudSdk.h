// The C interface of the device network library, continued: bridges to the libraries that map a channel of a device
// behind a cloud service to a local TCP port. Those libraries are not ours, and are loaded only when a bridge is made.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace GX_LIB {

struct CloudPortRequest {
    std::string cloudId;
    int channel = 1; // from 1
    uint16_t port = 0;
    int timeoutMs = 0;
};

// Any thread may call a started bridge. Questions about an identifier may block for up to a minute.
// A negative result is a failure.
class ICloudBridge {
public:
    static constexpr int kServiceReady = 2;

    // Both run on the library's threads.
    using StateCallback = std::function<void(intptr_t first, intptr_t second)>;
    using InvalidCallback = std::function<void(intptr_t value)>;

    virtual ~ICloudBridge() = default;

    virtual bool Start(const std::string& host, uint16_t port, const char* user, const char* password) = 0;
    virtual void Stop() = 0;
    // From now on the bridge gives up where it would wait and ask again.
    virtual void Interrupt() = 0;
    virtual int GetServiceState() = 0;

    virtual int SubscribeIds(std::span<const std::string> cloudIds) = 0;
    // Above 0 when the device is online.
    virtual int QueryIdState(const std::string& cloudId) = 0;
    virtual bool CheckId(const std::string& cloudId) = 0;

    // With port 0 the library chooses one. A result of 0 and a port mean that the channel is mapped.
    virtual int AddPort(CloudPortRequest& request) = 0;
    // Does not tell the port; the first library is only asked whether the device is online.
    virtual int AddPortEx(const CloudPortRequest& request) = 0;
    virtual void DelPort(uint16_t port) = 0;

    // Only the second library has settings, which start it when they are applied, and callbacks.
    virtual int SetConfig(const char* /*section*/, const char* /*key*/, const char* /*value*/) { return 0; }
    virtual int Apply() { return 0; }
    virtual void SetStateCallback(StateCallback) {}
    virtual void SetInvalidCallback(InvalidCallback) {}
};

struct CloudSetting {
    const char* section;
    const char* key;
};
// The second library's settings, in the order in which it is given them.
inline constexpr CloudSetting kCloudSettings[] = {{"NET", "UstUrl"},   {"NET", "NatCheckUrl"}, {"SYS", "CertsMode"},
                                                  {"SYS", "ClientId"}, {"SYS", "OEM"},         {"SYS", "APP"},
                                                  {"SYS", "APPType"}};

} // namespace GX_LIB

enum SdkCloudKind : int { kCloudP2P = 0, kCloudMrv = 2 };

extern "C" {

// A started bridge of an SdkCloudKind, or null. Sets no last error.
GX_LIB::ICloudBridge* SDK_CreateP2P(const char* server, uint16_t port, const char* user, const char* password,
                                    int kind);
// No call of the bridge may be running.
void SDK_DestroyP2P(GX_LIB::ICloudBridge* bridge);
// For the rest of the process, the first library is given its server's address in place of the name.
void SDK_UseFixedCloudServer();
}
