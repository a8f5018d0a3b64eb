#pragma once

#include "KXNetSDK/cloud/NIMBServer.h"
#include "KXNetSDK/device/ZUTADevice.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "os/Event.h"

// A device behind a cloud service. Once its identifier is mapped to a local port, it takes a zuta URL on that port and
// logs in like any other device; after a failure or a lost link it does so again with each new mapping.
// It is closed before it is deleted, unless its Open has failed.
class ICloudDevice : public IZUTADevice {
public:
    int Open(const std::string& key, const std::string& url) override;
    int Close() override;
    int Connect(bool reconnect) override;

    bool IsCloudDevice() const override { return true; }
    const char* GetCloudID() const override { return m_address.cloudId.c_str(); }

    // Has the identifier mapped anew.
    void ResetCloudID();

protected:
    ICloudDevice(IZUTAManager& manager, const char* localPath) : IZUTADevice(manager), m_localPath(localPath) {}

    // Whether those who wait for the device are to be told that it cannot be reached.
    virtual bool HasGivenUp(const INIMBCloudID::Status& mapping) const = 0;
    // Under the field lock, just before each login.
    virtual void OnLoginStarting() {}

    void OnConnected() override;
    void OnDisconnected() override;
    // The library's own reconnection would go to a port that is about to be deleted.
    void AbandonLink();
    INIMBCloudID& Mapping() const { return *m_mapping; }

private:
    void OnCloudLinked(void* sender, KXEvent code, void* port, intptr_t error);
    void UseLocalPort(uint16_t port);
    void FailUnreachable();

    const char* const m_localPath;
    // Set by Open. The server is held until Close.
    CloudAddress m_address;
    INIMBServer* m_server = nullptr;
    INIMBServer::CloudIdPtr m_mapping;
    os::Event m_closing{false};
};
