#include "devicelib/device/Transport.h"

#include "os/Debug.h"

namespace GX_LIB {

namespace {

constexpr int kRelayWaitMs = 10'000;
constexpr int kLoginPauseMs = 50;
constexpr size_t kLongestCustomId = 1040;

os::Mutex g_customIdLock;
std::string g_customId;

// The steps of one login. The first that fails leaves its error, and the link goes with this object.
class Login {
public:
    Login(DvrLoginParams& params, int& error) : m_params(params), m_error(error) {}

    KXPtr<CDvrDevice> Run()
    {
        if (!ObtainLink())
            return nullptr;
        if (!m_params.credentials)
            return MakeNameServer();
        if (!SettleVersion())
            return nullptr;
        const std::optional<Bytes> answer = RequestLogin();
        return answer ? MakeDevice(DvrPacket(*answer)) : nullptr;
    }

private:
    bool Fail(int error)
    {
        m_error = error;
        return false;
    }

    bool ObtainLink()
    {
        if (m_params.loginType != kLoginRegistered)
            return Connect() && (m_params.loginType != kLoginRelay || GreetRelay());
        m_link = std::move(m_params.registeredLink);
        return m_link != nullptr;
    }

    bool Connect()
    {
        m_link = std::make_unique<CTcpSocket>();
        const bool isConnected = m_params.loginType == kLoginTcpV6 ? m_link->ConnectV6(m_params.host, m_params.port)
                                                                   : m_link->ConnectV4(m_params.host, m_params.port);
        return isConnected || Fail(kLoginNoConnection);
    }

    bool GreetRelay()
    {
        const std::string text = BuildRelayRequest(m_params.host, m_params.port, m_params.relayId);
        m_link->ExpectReply(CTcpSocket::Reply::Any);
        if (!m_link->SendNow({text.begin(), text.end()}))
            return false;
        const std::optional<Bytes> answer = m_link->AwaitReply(kRelayWaitMs);
        return (answer && IsRelayReady(DvrPacket(*answer))) || Fail(kLoginNoAnswer);
    }

    // A device of version 2.0 takes no login on the link that was probed.
    bool SettleVersion()
    {
        return m_params.skipsProbe || (DvrProbeVersion() && (m_protocol != DvrProtocol::V2_0 || Connect()));
    }

    bool DvrProbeVersion()
    {
        m_link->ExpectReply(CTcpSocket::Reply::Any);
        m_link->SendNow(BuildVersionProbe());
        const std::optional<Bytes> answer = m_link->AwaitReply(m_params.waitMs);
        if (!answer)
            return Fail(kLoginNoAnswer);
        const DvrVersionReply version = ParseVersionReply(DvrPacket(*answer));
        if (version.loginError != 0)
            return Fail(version.loginError);
        if (!m_link->SetSecure(version.secureMode, version.hasCheckBlock))
            return Fail(kLoginUnsupportedSecurity);
        m_link->SetKeys(m_params.keys);

        m_protocol = version.protocol;
        os::DebugOutput(m_protocol == DvrProtocol::V1_0   ? "Device version is v1.0\n"
                        : m_protocol == DvrProtocol::V2_0 ? "Device version is v2.0\n"
                                                          : "Device version is v2.5\n");
        return true;
    }

    std::optional<Bytes> RequestLogin()
    {
        const DvrRequest request =
            DvrBuildLoginRequest({m_params.credentials, m_params.loginType, m_params.loginOption, DvrGetCustomId()});
        os::Sleep(kLoginPauseMs);
        m_link->ExpectReply(CTcpSocket::Reply::Login);
        if (m_link->Send(request.packets.front()) == kSendNotConnected)
            return std::nullopt;
        m_link->Send(request.packets.back());

        std::optional<Bytes> answer = m_link->AwaitReply(m_params.waitMs);
        if (!answer)
            Fail(kLoginNoAnswer);
        return answer;
    }

    KXPtr<CDvrDevice> MakeDevice(const DvrPacket& answer)
    {
        const DvrLoginReply reply = DvrParseLoginReply(answer);
        if (reply.refusalReason) {
            Fail(*reply.refusalReason + 1);
            return nullptr;
        }
        const bool isSingleLink = m_params.loginType == kLoginRegistered || m_params.loginType == kLoginRelay;
        KXPtr<CDvrDevice> device =
            DvrCreateDevice(std::move(m_link), reply.device,
                            {m_params.host, m_params.port, m_params.credentials, m_params.stateHook, isSingleLink,
                             m_params.loginOption, m_protocol == DvrProtocol::V1_0 ? 1 : 2});
        if (!device) {
            Fail(kLoginNoResource);
            return nullptr;
        }

        CDvrInfoStore& info = device->Info();
        info.Apply(ReadLoginAbilities(answer));
        info.SetNumber(kItemLoginNibble, reply.nibble);
        info.SetNumber(kItemLoginId, reply.loginId);
        info.SetNumber(kItemLoginBit, reply.bit);
        info.SetNumber(kItemPreviewByte, reply.previewByte);
        device->Links().ArmKeepAlive();
        device->Links().Start(m_params.autoReconnect, true);
        return device;
    }

    KXPtr<CDvrDevice> MakeNameServer()
    {
        KXPtr<CDvrDevice> device =
            DvrCreateDevice(std::move(m_link), {.type = kDeviceDdns},
                            {.host = m_params.host, .port = m_params.port, .stateHook = m_params.stateHook});
        device->Links().Start(m_params.autoReconnect, false);
        return device;
    }

    DvrLoginParams& m_params;
    int& m_error;
    std::unique_ptr<CTcpSocket> m_link;
    DvrProtocol m_protocol = DvrProtocol::V1_0;
};

int AddSubLinks(const DvrLoginParams& params)
{
    CDvrDevice& device = *params.device;
    if (params.loginType == kLoginServiceSubLink)
        return device.Links().AddSubLinks(params.host, params.port, SubLinkKind::Service, 1);
    const int extraChannels = device.Info().Number(kItemHasExtraChannels) ? device.Info().ListedExtraChannels() : 0;
    if (extraChannels == 0)
        return kLoginNoError;
    return device.Links().AddSubLinks(params.host, params.port, SubLinkKind::Media, extraChannels);
}

} // namespace

KXPtr<CDvrDevice> DvrTransportLogin(DvrLoginParams params, int& loginError)
{
    loginError = kLoginNoError;
    if (!params.device || params.credentials)
        return Login(params, loginError).Run();
    loginError = AddSubLinks(params);
    return loginError == kLoginNoError ? params.device : nullptr;
}

std::unique_ptr<CLinkListener> DvrTransportListen(const std::string& address, uint16_t port, ServerLinkCallback onState)
{
    auto listener = std::make_unique<CLinkListener>(std::move(onState));
    return listener->Start(address, port) ? std::move(listener) : nullptr;
}

bool DvrTransportStart()
{
    return CNetManager::Init();
}

void DvrTransportStop()
{
    CNetManager::Uninit();
}

void DvrTransportSetValue(int connectTimeoutMs)
{
    CTcpSocket::SetConnectTimeout(connectTimeoutMs);
}

void DvrSetCustomId(std::string_view text)
{
    std::lock_guard lock(g_customIdLock);
    g_customId = text.substr(0, kLongestCustomId);
}

std::string DvrGetCustomId()
{
    std::lock_guard lock(g_customIdLock);
    return g_customId;
}

} // namespace GX_LIB
