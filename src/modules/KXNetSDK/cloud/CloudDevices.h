// The devices of the two cloud services, which differ in how they meet failures.
#pragma once

#include "KXNetSDK/cloud/CloudDevice.h"
#include "KXNetSDK/cloud/MRVCheckConnect.h"

// "nimb": keeps its mapping for a minute after a lost link.
class INIMBDevice final : public ICloudDevice {
public:
    INIMBDevice(IZUTAManager& manager, IMRVCheckConnect& watchdog)
        : ICloudDevice(manager, "/service"), m_watchdog(watchdog)
    {
    }

    int Close() override;

private:
    bool HasGivenUp(const INIMBCloudID::Status& mapping) const override;
    void Touch() override;
    void ClearTouch() override;
    void OnConnected() override;

    IMRVCheckConnect& m_watchdog;
};

// "mrvs": has itself mapped anew at once.
class IMRVDevice final : public ICloudDevice {
public:
    explicit IMRVDevice(IZUTAManager& manager) : ICloudDevice(manager, "/") {}

private:
    bool HasGivenUp(const INIMBCloudID::Status& mapping) const override;
    void OnLoginStarting() override { m_loginResult = kOk; }
    void Touch() override;
};
