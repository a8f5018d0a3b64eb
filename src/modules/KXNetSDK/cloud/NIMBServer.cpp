#include "KXNetSDK/cloud/NIMBServer.h"

#include "KXMedia/KXMsg.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "devicelib/DeviceSdk.h"
#include "kxbase/KXLog.h"

#include <utility>

namespace {

constexpr size_t kMostCloudIds = 4096;
constexpr int kMessageNewCloudId = 100;
constexpr int kLoginRetryMs = 5000;
constexpr int kServiceRetryMs = 500;
constexpr int kPassIntervalMs = 2000;

} // namespace

INIMBServer::~INIMBServer()
{
    BeginStop();
    Stop();
    for (const auto& [text, entry] : m_table)
        entry.cloudId->Close();

    if (m_bridge) {
        void* const handle = m_bridge;
        SDK_DestroyP2P(m_bridge);
        KX_Log("===>NIMB(%s): ID=%p, handle = %p, Logout OK.\n", ServerForLog().c_str(), static_cast<void*>(this),
               handle);
    }
}

void INIMBServer::End(INIMBServer* server)
{
    if (!server)
        return;
    server->BeginStop();
    CKXThread::Destroy(server);
}

void INIMBServer::BeginStop()
{
    if (m_isStopping.exchange(true))
        return;
    m_signal.Emit(this, kStopped);
    if (m_bridge)
        Bridge().Interrupt();
}

bool INIMBServer::MatchesKey(const CKXUrl& url) const
{
    return url.Scheme() == m_url.Scheme() && url.Host() == m_url.Host() && url.Port() == m_url.Port();
}

void INIMBServer::ConfigureMrv(const std::string& url)
{
    if (!m_url.HasScheme("mrvs") || url.find("OEM=[") == url.npos)
        return;
    CKXGuard guard(m_loginLock);
    if (m_settings.empty()) {
        m_settings = url;
        Login();
    }
}

bool INIMBServer::Login()
{
    CKXGuard guard(m_loginLock);
    if (!m_bridge) {
        KX_Log("%s://%s/\n", m_url.Scheme().c_str(), ServerForLog().c_str());
        m_bridge = SDK_CreateP2P(m_url.Host().c_str(), m_url.Port(), m_url.User().c_str(), m_url.Password().c_str(),
                                 m_url.HasScheme("mrvs") ? kCloudMrv : kCloudP2P);
        if (!m_bridge) {
            // Neither library tells why.
            KX_Log("===>NIMB(%s): ID = %p, Login Fail(error = %d)\n", ServerForLog().c_str(), static_cast<void*>(this),
                   0);
            return false;
        }
        KX_Log("===>NIMB(%s): ID= %p, handle = %p, Login OK.\n", ServerForLog().c_str(), static_cast<void*>(this),
               static_cast<void*>(m_bridge));
    }
    if (!m_settings.empty() && !std::exchange(m_hasAppliedSettings, true))
        ApplySettings();
    return true;
}

void INIMBServer::ApplySettings()
{
    for (const GX_LIB::CloudSetting& setting : GX_LIB::kCloudSettings)
        Bridge().SetConfig(setting.section, setting.key, CloudSettingOf(m_settings, setting.key).c_str());
    Bridge().SetStateCallback(
        [this](intptr_t, intptr_t address) { m_signal.Emit(this, kServiceAddress, reinterpret_cast<void*>(address)); });
    Bridge().Apply();
}

int INIMBServer::GetCloudID(CloudIdPtr& cloudId, const std::string& text)
{
    {
        CKXGuard guard(m_tableLock);
        if (m_table.size() >= kMostCloudIds && !m_table.contains(text))
            return kFull;
        Entry& entry = m_table[text];
        if (!entry.cloudId) {
            entry.cloudId = std::make_shared<INIMBCloudID>(*this, text);
            if (m_bridge)
                KXPostMessage(kMessageNewCloudId);
        }
        ++entry.users;
        cloudId = entry.cloudId;
    }
    cloudId->ClearFailures();
    return kOk;
}

void INIMBServer::ReleaseCloudID(const INIMBCloudID& cloudId)
{
    {
        CKXGuard guard(m_tableLock);
        --m_table.at(cloudId.Text()).users;
    }
    CloseUnused();
}

bool INIMBServer::IsShared(const INIMBCloudID& cloudId) const
{
    CKXGuard guard(m_tableLock);
    return m_table.at(cloudId.Text()).users > 1;
}

void INIMBServer::CloseUnused()
{
    std::vector<CloudIdPtr> unused;
    {
        CKXGuard guard(m_tableLock);
        std::erase_if(m_table, [&unused](const auto& row) {
            const bool isUnused = row.second.users == 0 && !row.second.cloudId->IsMapping();
            if (isUnused)
                unused.push_back(row.second.cloudId);
            return isUnused;
        });
    }
    for (const CloudIdPtr& cloudId : unused)
        cloudId->Close();
}

void INIMBServer::ReportPort(const std::string& cloudId, uint16_t port, int channel)
{
    CKXMsg message;
    message.SetText(cloudId.c_str());
    message.second = port;
    m_signal.Emit(this, kPortReport, &message, channel);
}

int INIMBServer::Run()
{
    while (IsRunning()) {
        const int waitMs = Login() ? PollPass() : kLoginRetryMs;
        // One pass serves all the identifiers that have come meanwhile.
        CKXMessageT message;
        for (int result = GetMessage(message, waitMs); result == kOk && IsRunning();)
            result = GetMessage(message, 0);
    }
    return kOk;
}

int INIMBServer::PollPass()
{
    CloseUnused();
    const int state = Bridge().GetServiceState();
    SDK_SetLastError(state);
    if (state != GX_LIB::ICloudBridge::kServiceReady)
        return kServiceRetryMs;

    std::vector<CloudIdPtr> cloudIds;
    {
        CKXGuard guard(m_tableLock);
        for (const auto& [text, entry] : m_table)
            cloudIds.push_back(entry.cloudId);
    }
    for (const CloudIdPtr& cloudId : cloudIds)
        if (IsRunning() && cloudId->Poll())
            StartMapping(cloudId);
    return kPassIntervalMs;
}

// The identifier may have been given back while the cloud was asked.
void INIMBServer::StartMapping(const CloudIdPtr& cloudId)
{
    CKXGuard guard(m_tableLock);
    const auto row = m_table.find(cloudId->Text());
    if (row != m_table.end() && row->second.cloudId == cloudId && row->second.users > 0)
        cloudId->StartMapping();
}
