#include "KXNetSDK/cloud/NIMBCloudID.h"

#include "KXNetSDK/cloud/NIMBServer.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <utility>

namespace {

// All channels of a device are reached through the port of its first.
constexpr int kChannel = 1;
constexpr int kMappingWaitMs = 20'000;
constexpr int kQuietFailures = 2;

} // namespace

INIMBCloudID::INIMBCloudID(INIMBServer& server, std::string text)
    : m_server(server), m_text(std::move(text)), m_mapping([this] { Map(); })
{
}

INIMBCloudID::Status INIMBCloudID::GetStatus() const
{
    CKXGuard guard(m_lock);
    return m_status;
}

void INIMBCloudID::ClearFailures()
{
    CKXGuard guard(m_lock);
    m_status.failures = 0;
}

void INIMBCloudID::ClearReconnected()
{
    CKXGuard guard(m_lock);
    m_status.isReconnected = false;
}

bool INIMBCloudID::Poll()
{
    if (IsMapping())
        return false;
    const Status before = GetStatus();
    if (before.port != 0)
        return false;
    if (before.failures >= kManyFailures)
        Report(0, kOk);

    const bool isOnline = m_server.Bridge().QueryIdState(m_text) != 0;
    {
        CKXGuard guard(m_lock);
        m_status.isOnline = isOnline;
    }
    if (before.isOnline && !isOnline)
        Report(0, kOk);
    return isOnline && IsMappingDue();
}

// Each mapping and each login takes a thread, so the more there are, the more passes a new one sits out.
bool INIMBCloudID::IsMappingDue()
{
    const int tasks = KX_AsyncGetTaskCount();
    const bool isDue =
        tasks < 256 || (tasks < 512 && m_passCount > 10) || (tasks < 768 && m_passCount > 45) || m_passCount > 90;
    m_passCount = isDue ? 0 : m_passCount + 1;
    return isDue;
}

void INIMBCloudID::Map()
{
    KX_Log("===>INIMBCloudID(%s), ID = %p, chn = %d, add p2p port(%d) Start, trynum = %d\n", m_text.c_str(),
           static_cast<void*>(this), kChannel, 0, GetStatus().failures);
    GX_LIB::CloudPortRequest request{m_text, kChannel, 0, kMappingWaitMs};
    const int result = m_server.Bridge().AddPort(request);
    SDK_SetLastError(result);
    if (result == kOk && request.port != 0)
        OnMapped(request.port);
    else
        OnMappingFailed(request.port, result);
}

void INIMBCloudID::OnMapped(uint16_t port)
{
    KX_Log("===>INIMBCloudID(%s), ID = %p, chn = %d, add p2p port(%u) OK.\n", m_text.c_str(), static_cast<void*>(this),
           kChannel, port);
    {
        CKXGuard guard(m_lock);
        m_status.port = port;
        m_status.failures = 0;
    }
    Report(port, kOk);
    m_server.ReportPort(m_text, port, kChannel);
}

void INIMBCloudID::OnMappingFailed(uint16_t port, int result)
{
    int failures = 0;
    {
        CKXGuard guard(m_lock);
        failures = ++m_status.failures;
    }
    KX_Log("===>INIMBCloudID(%s), ID = %p, chn = %d add p2p port(%u) failed. error =%d, trynum = %d\n", m_text.c_str(),
           static_cast<void*>(this), kChannel, port, result, failures);
    Report(0, result);
    if (failures > kQuietFailures)
        m_server.ReportPort(m_text, 0, kChannel);
}

void INIMBCloudID::Reset()
{
    CKXGuard guard(m_lock);
    if (m_status.port == 0)
        return;
    KX_Log("===>INIMBServer::ResetCloudID2(%s/%d), ID = %p, chn = %d\n", m_text.c_str(), m_status.port,
           static_cast<void*>(this), kChannel);
    DeleteMapping();
    m_status.isReconnected = true;
}

void INIMBCloudID::Close()
{
    m_mapping.Join();
    CKXGuard guard(m_lock);
    KX_Log("ReleaseCloudID ID = %p, cloudid = %s, chn = %d, port = %d\n", static_cast<void*>(this), m_text.c_str(),
           kChannel, m_status.port);
    if (m_status.port != 0)
        DeleteMapping();
}

// Under the lock, so that no new mapping, which may get the same port, starts before the old one is gone.
void INIMBCloudID::DeleteMapping()
{
    KX_Log("===>INIMBCloudID (%s)  delete port = %d, chn = %d\n", m_text.c_str(), m_status.port, kChannel);
    m_server.Bridge().DelPort(std::exchange(m_status.port, 0));
    m_status.failures = 0;
}

void INIMBCloudID::Report(uint16_t port, int result)
{
    m_signal.Emit(this, kLinked, reinterpret_cast<void*>(uintptr_t(port)), result);
}
