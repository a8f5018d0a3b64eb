#include "KXNetSDK/cloud/CloudDevice.h"

#include "KXNetSDK/manager/ZUTAManager.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXString.h"

namespace {

// Keeps wrong credentials from being tried so often that the device locks the account.
constexpr int kWrongCredentialsRestMs = 5000;

// Any other error is the device's own answer, and so shows that the port works.
bool MayBeThePortsFault(int loginError)
{
    return loginError == kDeviceUnreachable || loginError == kTimeout || loginError == kNetworkError;
}

} // namespace

int ICloudDevice::Open(const std::string& key, const std::string& url)
{
    const CKXUrl parsed(url);
    const std::optional<CloudAddress> address = CloudAddressOf(parsed);
    if (!address)
        return kBadArgument;
    m_address = *address;
    {
        CKXGuard guard(m_fieldLock);
        m_key = key;
        m_url = parsed;
        m_loginState = LoginState::LoggingIn;
    }

    INIMBServer& server = Manager().GetServer(parsed);
    server.ConfigureMrv(url);
    if (const int result = server.GetCloudID(m_mapping, m_address.cloudId); result != kOk) {
        Manager().ReleaseServer(server);
        return result;
    }
    m_server = &server;
    m_mapping->Signal().Connect(this, KXCallback<&ICloudDevice::OnCloudLinked>);
    if (const uint16_t port = m_mapping->GetPort())
        UseLocalPort(port);
    return kOk;
}

int ICloudDevice::Close()
{
    if (!m_server)
        return kOk;
    // First, so that no new port starts another login.
    m_mapping->Signal().Disconnect(this, KXCallback<&ICloudDevice::OnCloudLinked>);
    m_closing.Set();
    Logout();
    m_server->ReleaseCloudID(*m_mapping);
    Manager().ReleaseServer(*std::exchange(m_server, nullptr));
    return kOk;
}

int ICloudDevice::Connect(bool reconnect)
{
    if (reconnect)
        return IZUTADevice::Connect(true);
    CKXGuard guard(m_fieldLock);
    // A port that has been deleted may lead to another device by now.
    const bool isMapped = m_url.HasScheme("zuta") && m_url.Port() == m_mapping->GetPort();
    if (!isMapped || !HasAccessProtocol(kAccessLibrary) || m_closing.Wait(0) || m_loginState == LoginState::LoggedIn ||
        m_loginState == LoginState::CloudLoggingIn)
        return kOk;
    OnLoginStarting();
    StartLogin(LoginState::CloudLoggingIn);
    return kOk;
}

void ICloudDevice::ResetCloudID()
{
    if (!IsReleased())
        m_mapping->Reset();
}

void ICloudDevice::OnCloudLinked(void*, KXEvent code, void* port, intptr_t)
{
    if (code != INIMBCloudID::kLinked || IsReleased())
        return;
    if (HasGivenUp(m_mapping->GetStatus()))
        FailUnreachable();
    else if (port)
        UseLocalPort(uint16_t(reinterpret_cast<uintptr_t>(port)));
}

void ICloudDevice::UseLocalPort(uint16_t port)
{
    CKXUrl local(KX_Format("zuta://127.0.0.1:%u%s", port, m_localPath));
    KX_Log("------------->OnCloudLinked ID = %p, cloudid = %s, url = %s\n", static_cast<void*>(this), GetCloudID(),
           local.ForLog().c_str());
    local.SetAuth(m_address.user, m_address.password);
    CKXGuard guard(m_fieldLock);
    m_url = local;
    Connect(false);
}

// The server goes on trying, and a later login revives the live adapters.
void ICloudDevice::FailUnreachable()
{
    {
        CKXGuard guard(m_fieldLock);
        // A login that exists or is under way reports its own end.
        const bool hasLogin = m_loginState == LoginState::LoggedIn || m_loginState == LoginState::CloudLoggingIn;
        if (hasLogin || m_loginResult == kDeviceUnreachable)
            return;
        EndLogin(kDeviceUnreachable);
    }
    Emit(KXEvent::DeviceLogin, kDeviceUnreachable);
    IZUTADevice::OnDisconnected();
}

void ICloudDevice::AbandonLink()
{
    EndPlays();
    LogoutAll();
}

void ICloudDevice::OnConnected()
{
    for (const KXPtr<IZUTAStreamLive>& live : LiveAdapters())
        live->Revive();
    IZUTADevice::OnConnected();
    if (GetMainLogin() && (m_mapping->GetStatus().isReconnected || GetDisconnectTime().IsSet()))
        Emit(KXEvent::DeviceReconnected, kOk);
}

void ICloudDevice::OnDisconnected()
{
    IZUTADevice::OnDisconnected();
    const int error = GetLoginResult();
    if ((error == kLoginRefused || error == kUnknownUser) && m_closing.Wait(kWrongCredentialsRestMs))
        return;
    // One user's wrong password must not cut the others off.
    if (MayBeThePortsFault(error) || !m_server->IsShared(*m_mapping))
        ResetCloudID();
}
