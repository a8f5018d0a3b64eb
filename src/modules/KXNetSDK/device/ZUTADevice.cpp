#include "KXNetSDK/device/ZUTADevice.h"

#include "KXMedia/KXMsg.h"
#include "KXNetSDK/manager/DeviceUrl.h"
#include "KXNetSDK/manager/LibraryEvents.h"
#include "KXNetSDK/manager/ZUTAManager.h"
#include "KXNetSDK/stream/StreamUrl.h"
#include "KXNetSDK/stream/ZUTAStreamFile.h"
#include "KXNetSDK/talk/ZUTATalkDevice.h"
#include "devicelib/DeviceSdk.h"
#include "devicelib/ServiceSdk.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXSettings.h"

#include <algorithm>

// A log line of the device, whose format begins with the three fields of LogHead. The compiler checks the format
// against them and the rest.
#define DEVICE_LOG(format, ...)                                                                                        \
    do {                                                                                                               \
        const LogHead head = Head();                                                                                   \
        KX_Log(format, head.name.c_str(), head.port, head.address __VA_OPT__(, ) __VA_ARGS__);                         \
    } while (false)

IZUTADevice::LogHead IZUTADevice::Head() const
{
    const CKXUrl url = GetUrl();
    const char* cloudId = IsCloudDevice() ? GetCloudID() : nullptr;
    return {cloudId ? cloudId : url.Host(), url.Port(), static_cast<const void*>(this)};
}

IZUTADevice::IZUTADevice(IZUTAManager& manager)
    : m_manager(manager), m_loginTask([this] { Login(); }), m_reconnectTask([this] { OnConnected(); }),
      m_refusalTask([this] { OnDisconnected(); }), m_restoreTask([this] { RestoreAfterRelogin(); })
{
}

IZUTADevice::~IZUTADevice()
{
    Logout();
}

bool IZUTADevice::MatchesKey(const std::string& key) const
{
    CKXGuard guard(m_fieldLock);
    return m_key == key;
}

int IZUTADevice::Open(const std::string& key, const std::string& url)
{
    {
        CKXGuard guard(m_fieldLock);
        m_key = key;
        m_url.Parse(url);
    }
    return Connect(false);
}

int IZUTADevice::Connect(bool reconnect)
{
    CKXGuard guard(m_fieldLock);
    if (reconnect)
        FallBackToLibrary();
    else if (GetAccessProtocol() != kAccessSessions && m_loginState == LoginState::Idle)
        StartLogin(LoginState::LoggingIn);
    return kOk;
}

void IZUTADevice::FallBackToLibrary()
{
    if (!m_isNewProtocolOn.exchange(false))
        return;
    SetAccessProtocol(kAccessLibrary);
    // A login that is still to end starts everything by itself.
    if (m_loginState == LoginState::LoggedIn || m_loginState == LoginState::LoggedOut)
        m_reconnectTask.Start();
    else
        Connect(false);
}

bool IZUTADevice::FallsBackAfter(KXEvent code, const void* data)
{
    if (!CZUTAStreamBase::IsRefusalOfSessions(code, data))
        return false;
    KX_Log("-==============unsupport new connect protocal!");
    Connect(true);
    return true;
}

bool IZUTADevice::UsesSessions() const
{
    // The lock makes this wait for a fallback, until its login is under way.
    CKXGuard guard(m_fieldLock);
    return IsNewProtocolOn() && GetAccessProtocol() != kAccessLibrary;
}

bool IZUTADevice::IsReachable() const
{
    return !IsCloudDevice() || GetUrl().Host() == "127.0.0.1";
}

int IZUTADevice::OpenSession(CZUTAStreamBase& session, CKXUrl url) const
{
    KX_Log("+===========>new connect protocol!");
    const CKXUrl own = GetUrl();
    url.SetHost(own.Host(), own.Port());
    url.SetAuth(own.User(), own.Password());
    GetCredentials().GiveTo(session);
    session.SetCustomID(m_manager.GetCustomID());
    return session.Open(url);
}

void IZUTADevice::StartLogin(LoginState state)
{
    m_loginState = state;
    if (const int result = m_loginTask.Start(); result != kOk)
        EndLogin(result);
}

void IZUTADevice::EndLogin(int result)
{
    CKXGuard guard(m_fieldLock);
    m_loginResult = m_error = result;
    m_loginState = result == kOk ? LoginState::LoggedIn : LoginState::LoggedOut;
    m_loginEnded.NotifyAll();
}

bool IZUTADevice::IsLoggingIn() const
{
    return m_loginState == LoginState::LoggingIn || m_loginState == LoginState::CloudLoggingIn;
}

int IZUTADevice::WaitLogin(int milliseconds)
{
    CKXGuard guard(m_fieldLock);
    if (!IsLoggingIn())
        return kOk;
    if (!m_loginEnded.Wait(m_fieldLock, milliseconds, [this] { return !IsLoggingIn(); })) {
        m_error = kDeviceUnreachable;
        return kTimeout;
    }
    return m_loginState == LoginState::LoggedIn ? kOk : m_error;
}

int IZUTADevice::EnsureLogin(int milliseconds)
{
    int result = GetLoginResult();
    if (result == kOk)
        result = WaitLogin(milliseconds);
    return result == kOk ? GetLoginResult() : result;
}

void IZUTADevice::Login()
{
    const int result = LoginMain();
    {
        CKXGuard guard(m_announceLock);
        EndLogin(result);
        Emit(KXEvent::DeviceLogin, result);
        if (result == kOk && TakeUnclaimedLoss(GetMainLogin()))
            Emit(KXEvent::DeviceDisconnected, kOk);
    }
    if (result == kOk)
        OnConnected();
    else
        OnDisconnected();
}

int IZUTADevice::LoginMain()
{
    const CKXUrl url = GetUrl();
    DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, Login Start, url = %s\n", url.ForLog().c_str());
    if (url.Scheme() != "zuta")
        return kFailed;

    CKXGuard loginGuard(m_loginLock);
    SdkDeviceInfo info{};
    int loginError = kLoginNoError;
    const SdkHandle login = CallLogin(info, loginError);
    if (!login) {
        DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, Login Fail.(error = %d)\n", loginError);
        return MapLoginError(loginError);
    }
    m_mainLogin = login;
    int length = 0;
    SDK_QueryDevInfo(login, &m_extraChannels, &length);
    DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, LoginID = %p, Login OK.\n", login);

    CKXGuard guard(m_fieldLock);
    m_info = info;
    return kOk;
}

SdkHandle IZUTADevice::LoginSecond()
{
    DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, Login Start2.\n");
    SdkDeviceInfo info{};
    int loginError = kLoginNoError;
    const SdkHandle login = CallLogin(info, loginError);
    DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, LoginID2 = %p, Login %s.\n", login, login ? "OK" : "Fail");
    if (login) {
        CKXGuard guard(m_fieldLock);
        m_info.protocolVersion = info.protocolVersion;
    }
    return login;
}

SdkHandle IZUTADevice::CallLogin(SdkDeviceInfo& info, int& loginError) const
{
    const CKXUrl url = GetUrl();
    const StreamKeys keys = GetCredentials();
    return SDK_LoginEx(url.Host().c_str(), url.Port(), url.User().c_str(), url.Password().c_str(),
                       HasIpv6Host(url) ? kLoginTcpV6 : kLoginTcp, GetProtocol(url, GetAccessProtocol()), &info,
                       &loginError, keys.encrypt.c_str(), keys.decrypt.c_str());
}

SdkHandle IZUTADevice::GetLoginHandle(int playType)
{
    if (playType == kPlayMainStream || IsNewProtocolOn())
        return m_mainLogin;
    {
        CKXGuard guard(m_loginLock);
        if (m_secondLogin || !m_mainLogin || m_secondLoginFailed)
            return m_secondLogin ? m_secondLogin : m_mainLogin.load();
    }
    // The login waits on the network, so it holds no lock that logout and listening take.
    const SdkHandle login = LoginSecond();
    CKXGuard guard(m_loginLock);
    m_secondLoginFailed = !login;
    if (login && m_mainLogin && !m_secondLogin)
        m_secondLogin = login;
    else if (login)
        SDK_Logout(login);
    return m_secondLogin ? m_secondLogin : m_mainLogin.load();
}

void IZUTADevice::QueueStart(const void* owner, std::function<void()> start)
{
    CKXGuard guard(m_startLock);
    std::erase_if(m_startLanes, [owner](const auto& lane) { return lane.first != owner && lane.second->IsIdle(); });
    std::unique_ptr<CStartLane>& lane = m_startLanes[owner];
    if (!lane)
        lane = std::make_unique<CStartLane>();
    lane->Queue(std::move(start));
}

void IZUTADevice::EndStarts()
{
    std::map<const void*, std::unique_ptr<CStartLane>> lanes;
    {
        CKXGuard guard(m_startLock);
        lanes.swap(m_startLanes);
    }
    for (auto& [owner, lane] : lanes)
        lane->End();
}

int IZUTADevice::Logout()
{
    if (m_loginTask.IsRunning())
        DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, LoginID = %p, Logout Start.\n", GetMainLogin());
    m_loginTask.Join();
    if (m_reconnectTask.IsRunning())
        DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, LoginID2 = %p, Logout Start.\n", GetMainLogin());
    m_reconnectTask.Join();
    EndStarts();
    m_refusalTask.Join();
    m_restoreTask.Join();
    return LogoutAll() ? kOk : kFailed;
}

bool IZUTADevice::LogoutAll()
{
    CKXGuard loginGuard(m_loginLock);
    {
        CKXGuard guard(m_fieldLock);
        m_loginState = LoginState::LoggedOut;
        m_loginEnded.NotifyAll();
    }
    bool succeeded = true;
    const auto logOut = [&](bool isSecond, SdkHandle login) {
        if (!login)
            return;
        succeeded = SDK_Logout(login);
        DEVICE_LOG(isSecond ? "===>ZUTADevice(%s/%d), ID = %p, LoginID2 = %p, Logout %s(ret = %d)\n"
                            : "===>ZUTADevice(%s/%d), ID = %p, LoginID = %p, Logout %s(ret = %d)\n",
                   login, succeeded ? "OK" : "Fail", succeeded);
    };
    logOut(true, std::exchange(m_secondLogin, nullptr));
    StopListen();
    logOut(false, m_mainLogin.exchange(nullptr));
    return succeeded;
}

void IZUTADevice::OnLinkLost()
{
    Emit(KXEvent::DeviceDisconnected, kOk);
}

void IZUTADevice::OnLinkBack()
{
    Emit(KXEvent::DeviceReconnected, kOk);
    m_restoreTask.Start();
}

void IZUTADevice::RestoreAfterRelogin()
{
    EndGoneChannels();
    if (const std::shared_ptr<IZUTATalkDevice> talk = TalkDevice())
        talk->Restore();
}

void IZUTADevice::EndGoneChannels()
{
    const SdkHandle login = GetMainLogin();
    if (!login)
        return;
    const int count = SDK_GetChannelCount(login);
    for (const KXPtr<IZUTAStreamLive>& live : LiveAdapters())
        if (live->Idc() > uint32_t(count))
            live->OnChannelGone();
}

void IZUTADevice::OnReloginRefused(int loginError)
{
    DEVICE_LOG("===>ZUTADevice(%s/%d), ID = %p, Login Fail.(error = %d)\n", loginError);
    const int result = MapLoginError(loginError);
    EndLogin(result);
    Emit(KXEvent::DeviceLogin, result);
    m_refusalTask.Start();
}

void IZUTADevice::OnConnected()
{
    m_stateSignal.Emit(this, kOnline);
    for (const KXPtr<IZUTAStreamLive>& live : LiveAdapters())
        live->OnStart();
    ForEachFile([](IZUTAStreamFile& file) { file.OnStart(); });
    if (const std::shared_ptr<IZUTATalkDevice> talk = TalkDevice())
        talk->Open();
    StartListen();
}

void IZUTADevice::OnDisconnected()
{
    m_stateSignal.Emit(this, kOffline);
    EndPlays();
    ForEachFile([this](IZUTAStreamFile& file) { file.OnLoginFailed(GetLoginResult()); });
    StopListen();
}

void IZUTADevice::EndPlays()
{
    for (const KXPtr<IZUTAStreamLive>& live : LiveAdapters())
        live->OnStop();
    ForEachFile([](IZUTAStreamFile& file) { file.OnLinkAbandoned(); });
    if (const std::shared_ptr<IZUTATalkDevice> talk = TalkDevice())
        talk->Close();
}

void IZUTADevice::ForEachFile(const std::function<void(IZUTAStreamFile&)>& call)
{
    CKXGuard guard(m_fileLock);
    for (IZUTAStreamFile* file : m_files)
        call(*file);
}

void IZUTADevice::StartListen()
{
    CKXGuard guard(m_loginLock);
    if (!m_isListening && m_mainLogin)
        m_isListening = SDK_StartListen(m_mainLogin);
}

void IZUTADevice::StopListen()
{
    CKXGuard guard(m_loginLock);
    if (std::exchange(m_isListening, false))
        SDK_StopListen(m_mainLogin);
}

int IZUTADevice::Emit(KXEvent code, int value)
{
    if (code == KXEvent::DeviceDisconnected) {
        Touch();
    } else if (code == KXEvent::DeviceReconnected) {
        ClearTouch();
        m_secondLoginFailed = false;
    }
    CKXMsg message(value);
    message.url = GetUrl();
    CKXGuard guard(m_announceLock);
    return m_events.Emit(this, code, &message);
}

void IZUTADevice::Touch()
{
    CKXGuard guard(m_fieldLock);
    if (!m_disconnectTime.IsSet())
        m_disconnectTime.SetNowLocal();
}

void IZUTADevice::ClearTouch()
{
    CKXGuard guard(m_fieldLock);
    m_disconnectTime.Clear();
}

int IZUTADevice::OpenLive(KXPtr<IZUTAStreamLive>& live, const CKXUrl& url)
{
    if (const int result = GetLoginResult(); result != kOk)
        return result;
    const std::optional<LiveAddress> address = ParseLiveAddress(url.Path());
    if (!address)
        return kBadArgument;

    bool needsOpen = false;
    {
        CKXGuard guard(m_channelLock);
        live = m_channels[address->idc].GetLive(*this, *address, needsOpen);
    }
    // Opening waits for the device and notifies; the use just counted keeps the adapter meanwhile.
    if (needsOpen)
        live->Open(url);
    return kOk;
}

int IZUTADevice::ReleaseLive(const IZUTAStreamLive& live)
{
    CKXGuard guard(m_channelLock);
    const auto channel = m_channels.find(live.Idc());
    return channel != m_channels.end() ? channel->second.ReleaseLive(live) : kNotFound;
}

std::vector<KXPtr<IZUTAStreamLive>> IZUTADevice::LiveAdapters()
{
    std::vector<KXPtr<IZUTAStreamLive>> adapters;
    CKXGuard guard(m_channelLock);
    for (const auto& [idc, channel] : m_channels)
        channel.AppendAdaptersTo(adapters);
    return adapters;
}

int IZUTADevice::AddFileStream(IZUTAStreamFile& file)
{
    CKXGuard guard(m_fileLock);
    if (std::find(m_files.begin(), m_files.end(), &file) == m_files.end())
        m_files.push_back(&file);
    return kOk;
}

int IZUTADevice::RemoveFileStream(IZUTAStreamFile& file)
{
    CKXGuard guard(m_fileLock);
    return std::erase(m_files, &file) > 0 ? kOk : kNotFound;
}

IZUTATalkDevice& IZUTADevice::GetTalkDevice(const CKXUrl& url)
{
    CKXGuard guard(m_talkLock);
    if (++m_talkUsers == 1)
        m_talk = std::make_shared<IZUTATalkDevice>(*this, url);
    return *m_talk;
}

// The talk tells its subscribers of what it does, so it is called with m_talkLock free: a subscriber may let go of it,
// or wait for another user of this device's talk.
std::shared_ptr<IZUTATalkDevice> IZUTADevice::TalkDevice()
{
    CKXGuard guard(m_talkLock);
    return m_talk;
}

void IZUTADevice::ReleaseTalkDevice()
{
    CKXGuard guard(m_talkLock);
    if (--m_talkUsers == 0)
        m_talk.reset();
}

void IZUTADevice::SetCredentials(const StreamKeys& keys)
{
    CKXGuard guard(m_fieldLock);
    m_keys = keys;
}

bool IZUTADevice::HasLoginKeys(const StreamKeys& keys) const
{
    const auto effective = [fallback = KX_GetDefaultKey()](const std::string& key) {
        return key.empty() ? fallback : key;
    };
    CKXGuard guard(m_fieldLock);
    return effective(m_keys.encrypt) == effective(keys.encrypt) && effective(m_keys.decrypt) == effective(keys.decrypt);
}

void IZUTADevice::SetMediaKey(const char* media)
{
    CKXGuard guard(m_fieldLock);
    m_keys.media = media ? media : "";
}

StreamKeys IZUTADevice::GetCredentials() const
{
    CKXGuard guard(m_fieldLock);
    return m_keys;
}

IZUTADevice::LoginState IZUTADevice::GetLoginState() const
{
    CKXGuard guard(m_fieldLock);
    return m_loginState;
}

int IZUTADevice::GetLoginResult() const
{
    CKXGuard guard(m_fieldLock);
    return m_loginResult;
}

int IZUTADevice::GetError() const
{
    CKXGuard guard(m_fieldLock);
    return m_error;
}

SdkDeviceInfo IZUTADevice::GetDeviceInfo() const
{
    CKXGuard guard(m_fieldLock);
    return m_info;
}

CKXUrl IZUTADevice::GetUrl() const
{
    CKXGuard guard(m_fieldLock);
    return m_url;
}

CKXTime IZUTADevice::GetDisconnectTime() const
{
    CKXGuard guard(m_fieldLock);
    return m_disconnectTime;
}
