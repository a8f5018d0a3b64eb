#include "KXNetSDK/cloud/CloudDevices.h"

#include "kxbase/KXLog.h"

int INIMBDevice::Close()
{
    m_watchdog.RemoveDevice(*this);
    return ICloudDevice::Close();
}

bool INIMBDevice::HasGivenUp(const INIMBCloudID::Status& mapping) const
{
    constexpr int kMostFailures = 3;
    return mapping.failures >= kMostFailures;
}

void INIMBDevice::Touch()
{
    AbandonLink();
    m_watchdog.AddDevice(*this);
    ICloudDevice::Touch();
}

void INIMBDevice::ClearTouch()
{
    m_watchdog.RemoveDevice(*this);
    ICloudDevice::ClearTouch();
}

void INIMBDevice::OnConnected()
{
    ICloudDevice::OnConnected();
    Mapping().ClearReconnected();
}

bool IMRVDevice::HasGivenUp(const INIMBCloudID::Status& mapping) const
{
    return mapping.failures >= INIMBCloudID::kManyFailures || !mapping.isOnline;
}

void IMRVDevice::Touch()
{
    KX_Log("IMRVDevice::Disconnect, ID = %p, cloudid = %s\n", static_cast<void*>(this), GetCloudID());
    ICloudDevice::Touch();
    AbandonLink();
    ResetCloudID();
}
