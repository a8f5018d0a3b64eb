#include "SdkFixture.h"

#include "devicelib/device/Transport.h"
#include "support/Network.h"
#include "support/Peer.h"

#include <future>

namespace GX_LIB {
namespace {

using DeviceLogin = SdkFixture;

sim::Device::Interceptor Answering(uint8_t command, const Bytes& answer)
{
    return [=](const sim::Request& request) {
        const bool isTwin = command == 0x0A && request.Command() == 0xA0;
        return request.Command() == command ? std::optional(answer) : isTwin ? std::optional(Bytes()) : std::nullopt;
    };
}

TEST(DeviceLibrary, StartsAreCountedAndErrorsBelongToTheirThread)
{
    EXPECT_FALSE(SDK_LoginEx("127.0.0.1", 1, "a", "b", 0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x8000001Du);
    EXPECT_EQ(std::async(std::launch::async, SDK_GetLastError).get(), 0);

    const sim::Device device;
    ASSERT_TRUE(SDK_Init(nullptr, nullptr));
    ASSERT_TRUE(SDK_Init(nullptr, nullptr));
    EXPECT_EQ(SDK_GetLastError(), 1);
    SDK_Cleanup();
    const SdkHandle handle =
        SDK_LoginEx("127.0.0.1", device.Port(), "admin", "secret", 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SDK_GetChannelCount(handle), 4);
    SDK_Cleanup();
    EXPECT_EQ(SDK_GetLastError(), 0);
    EXPECT_TRUE(WaitFor([&] { return device.OpenConnections() == 0; }));
    EXPECT_EQ(SDK_GetChannelCount(handle), 1);
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000004u);
}

TEST_F(DeviceLogin, WorksWithEveryProtocolVersion)
{
    const std::tuple<sim::Protocol, intptr_t, int, size_t, size_t> cases[] = {
        // the device's protocol, the argument; the version settled, probes, connections
        {sim::Protocol::V25, 2, 2, 1, 1},
        {sim::Protocol::V20, 2, 2, 1, 2},
        {sim::Protocol::V10, 2, 1, 1, 1},
        {sim::Protocol::V10, 1, 1, 0, 1},
    };
    SDK_SetCustomID("C0042");
    for (const auto& [protocol, argument, version, probes, connections] : cases) {
        m_sim.emplace(sim::Options{.protocol = protocol, .channels = std::vector<sim::Channel>(6), .extraChannels = 2});
        m_handle = TryLogin("secret", kLoginTcp, argument);
        ASSERT_TRUE(m_handle) << m_loginError;
        EXPECT_STREQ(m_info.serial, "SIM0000001");
        EXPECT_EQ(m_info.protocolVersion, version);
        EXPECT_EQ(m_info.deviceType, 20);
        EXPECT_EQ(m_info.channelCount, 4);
        EXPECT_EQ(SDK_GetChannelCount(m_handle), 6);
        EXPECT_EQ(m_sim->Count(0xA9), probes);
        EXPECT_EQ(m_sim->Connections().size(), connections);
        EXPECT_EQ(FieldView(m_sim->Requests(0x0A).at(0).bytes).Text(9), "C0042");
        ExpectNoViolations();
        EXPECT_TRUE(SDK_Logout(m_handle));
        EXPECT_FALSE(SDK_Logout(m_handle));
    }
    EXPECT_EQ(m_disconnects, 0);
}

TEST_F(DeviceLogin, AnOlderDeviceIsAskedForWhatItsAnswerLacks)
{
    Login({.extendedAbilities = false,
           .information = {{1, Wire("4:0506")}, {2, Wire("0:02", 144 + 96)}, {7, Bytes(32, 's')}}});
    EXPECT_EQ(m_info.serial, std::string(31, 's'));
    EXPECT_THAT((Bytes{m_info.countA, m_info.countB, m_info.countC}), testing::ElementsAre(5, 6, 2));
}

// Each answer comes seconds late, within the login's 20 s; a question that is never answered fails the login.
TEST_F(DeviceLogin, AnOlderDeviceThatAnswersSlowlyIsWaitedForAndOneThatDoesNotFailsIt)
{
    constexpr int kSlowAnswerMs = 2500;
    const sim::Options older{.extendedAbilities = false,
                             .information = {{1, Wire("4:0506")}, {2, Wire("0:02", 144 + 96)}, {7, Bytes(32, 's')}},
                             .answerDelayMs = kSlowAnswerMs};
    Login(older);
    EXPECT_EQ(m_info.serial, std::string(31, 's'));
    EXPECT_THAT((Bytes{m_info.countA, m_info.countB, m_info.countC}), testing::ElementsAre(5, 6, 2));
    EXPECT_TRUE(SDK_Logout(m_handle));

    m_sim->Change([](sim::Options& options) { options.answerDelayMs = 0; });
    m_sim->Intercept([](const sim::Request& request) {
        const bool isSerialQuery = request.Command() == 0xA4 && request[8] == 7;
        return isSerialQuery ? std::optional(Bytes()) : std::nullopt;
    });
    uint32_t lastError = 0;
    EXPECT_FALSE(Hurried([&] {
        const SdkHandle login = TryLogin();
        lastError = uint32_t(SDK_GetLastError());
        return login != nullptr;
    }));
    EXPECT_EQ(m_loginError, kLoginNoAnswer);
    EXPECT_EQ(lastError, 0x80000066u);
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 0; }));
}

TEST_F(DeviceLogin, FailuresGiveNoDeviceAndTheirError)
{
    const std::tuple<uint8_t, std::string, int, uint32_t> cases[] = {
        {0x0A, "0:B0 8:0100", 1, 0x80000064}, {0x0A, "0:B0 8:0102", 3, 0x80000066},
        {0x0A, "0:B0 8:0107", 8, 0x8000006C}, {0x0A, "0:B0 8:010C", 13, 0x8000006C},
        {0xA9, "0:A9 9:3C", 60, 0x8000006C},  {0xA9, "0:A9 10:03", 12, 0x8000006F},
        {0xA9, "0:A9 11:02", 12, 0x8000006F}, {0xA9, "0:A9 10:01", 12, 0x8000006F},
    };
    m_sim.emplace();
    for (const auto& [command, answer, number, code] : cases) {
        m_sim->Intercept(Answering(command, Wire(answer)));
        EXPECT_FALSE(TryLogin()) << answer;
        EXPECT_EQ(std::pair(m_loginError, uint32_t(SDK_GetLastError())), std::pair(number, code)) << answer;
    }
    m_sim->Intercept(nullptr);
    EXPECT_FALSE(TryLogin("wrong"));
    EXPECT_EQ(m_loginError, 1);
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 0; }));

    m_sim->Stop();
    EXPECT_FALSE(TryLogin());
    EXPECT_EQ(std::pair(m_loginError, uint32_t(SDK_GetLastError())), std::pair(9, 0x8000006Bu));
    EXPECT_FALSE(SDK_LoginEx("h", 1, std::string(65, 'u').c_str(), "", 0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000007u);
    EXPECT_FALSE(TryLogin("secret", kLoginRegistered, reinterpret_cast<intptr_t>("SIM")));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000050u);
}

TEST_F(DeviceLogin, SilenceAndAStrayVersionAnswerAreNoLogin)
{
    for (const auto& [command, answer] : std::map<uint8_t, Bytes>{{0xA9, {}}, {0x0A, Wire("0:A9") + Wire("0:BE")}}) {
        m_sim.emplace();
        m_sim->Intercept(Answering(command, answer));
        auto login = std::async(std::launch::async, [this] { return TryLogin(); });
        const auto isWaiting = [&] { return login.wait_for(std::chrono::seconds(0)) == std::future_status::timeout; };
        ASSERT_TRUE(WaitFor([this, asked = command] { return m_sim->Count(asked) == 1; }));
        EXPECT_TRUE(Stays(isWaiting));
        ASSERT_TRUE(WaitFor([&] { return os::AdvanceClock(20'001), !isWaiting(); }));
        EXPECT_FALSE(login.get());
        EXPECT_EQ(m_loginError, 3);
    }
}

TEST_F(DeviceLogin, OverIpv6TheSubLinksFollow)
{
    m_sim.emplace(sim::Options().Serve(2, SimClip(kCodecH264)));
    ASSERT_TRUE(m_handle = TryLogin("secret", kLoginTcpV6, 0, "[::1]"));
    Play(1, kPlayMainStream, m_frames, kLinkTcpV6);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 0; }));
    EXPECT_THAT(m_sim->Connections(),
                testing::AllOf(testing::SizeIs(2), testing::Each(testing::Field(&sim::Connection::ipv6, true))));
}

TEST_F(DeviceLogin, ThroughARelayEverythingUsesOneLink)
{
    m_sim.emplace(sim::Options{.relayId = "cam7"}.Serve(2, SimClip(kCodecH264)));
    ASSERT_TRUE(m_handle = TryLogin("secret", kLoginRelay, reinterpret_cast<intptr_t>("cam7")));
    Play(1, kPlayMainStream, m_frames);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 0; }));
    EXPECT_EQ(m_sim->Connections().size(), 1u);
    ExpectNoViolations();

    EXPECT_FALSE(TryLogin("secret", kLoginRelay, reinterpret_cast<intptr_t>("other")));
    EXPECT_EQ(m_loginError, 3);
}

TEST_F(DeviceLogin, ADeviceThatRegistersIsLoggedInOnItsOwnLink)
{
    std::promise<std::pair<CTcpSocket*, std::string>> announced;
    const auto listener = DvrTransportListen(
        "127.0.0.1", 0, [&](CTcpSocket& link, const os::SocketAddress&, ServerLinkState state, ByteSpan data) {
            if (state == ServerLinkState::Announced)
                announced.set_value({&link, FieldView(data).Text(156)});
        });
    m_sim.emplace();
    ASSERT_TRUE(m_sim->RegisterAt(listener->GetLocalAddress().Port()));
    const auto [link, serial] = announced.get_future().get();
    EXPECT_EQ(serial, "SIM0000001");

    const auto device = DvrTransportLogin({.credentials = DvrCredentials{"admin", "secret"},
                                           .loginType = kLoginRegistered,
                                           .registeredLink = std::unique_ptr<CTcpSocket>(link),
                                           .waitMs = 30'000},
                                          m_loginError);
    ASSERT_TRUE(device) << m_loginError;
    EXPECT_EQ(m_sim->Requests(0x0A).at(0)[3], 0x20);
    device->Close();
}

TEST_F(DeviceLogin, ADatagramLoginNamesItsReceiverInTheMediaRequest)
{
    if (test::RanInOwnNetwork())
        return;
    for (const auto& [type, transport] : std::map<int, int>{{kLoginUdp, 1}, {kLoginMulticast, 2}}) {
        m_sim.emplace(sim::Options{.udpPort = 9, .multicastPort = test::ClosedPort()});
        ASSERT_TRUE(m_handle = TryLogin("secret", type));
        ASSERT_TRUE(SDK_RealPlayByType(m_handle, 1, kPlayMainStream, kLinkTcp));
        ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x11) == 1; }));
        const sim::Request request = m_sim->Requests(0x11)[0];
        EXPECT_EQ(request[26], transport);
        EXPECT_EQ(sim::Get16(request.Body(), 4) >= 10000, type == kLoginUdp);
        SDK_Logout(m_handle);
    }

    m_sim->Intercept(Answering(0xA3, WithBody("0:B3 16:02", Bytes(107))));
    EXPECT_FALSE(TryLogin("secret", kLoginUdp));
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 0; }));
}

TEST_F(DeviceLogin, AFailedSubLinkFormUndoesOnlyItsOwnLinks)
{
    Login({.channels = std::vector<sim::Channel>(6), .extraChannels = 2});
    const auto add = [&](uint16_t port) {
        return DvrTransportLogin({.host = "127.0.0.1", .port = port, .device = KXRetain(&Device())}, m_loginError);
    };
    EXPECT_TRUE(add(m_sim->Port()));
    ASSERT_TRUE(WaitFor([&] { return m_sim->OpenConnections(sim::Role::Media) == 2; }));
    EXPECT_FALSE(add(test::ClosedPort()));
    EXPECT_EQ(m_loginError, 9);
    EXPECT_TRUE(Stays([&] { return m_sim->OpenConnections() == 3; }));
}

// Its connects take the link lock no more than any other sub-link's do.
TEST_F(DeviceLogin, ASubLinkFormWaitingForItsConnectHoldsUpNoOtherUseOfTheLinks)
{
    constexpr int kConnectWaitMs = 1500;
    Login({.channels = std::vector<sim::Channel>(6), .extraChannels = 2});
    DvrTransportSetValue(kConnectWaitMs);
    const test::UnansweredPort unanswered;
    auto adding = std::async(std::launch::async, [&] {
        return DvrTransportLogin({.host = "127.0.0.1", .port = unanswered.Port(), .device = KXRetain(&Device())},
                                 m_loginError);
    });
    auto longest = std::chrono::steady_clock::duration();
    while (adding.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const auto start = std::chrono::steady_clock::now();
        Device().Links().IsReady(0);
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_FALSE(adding.get());
    EXPECT_EQ(m_loginError, 9);
    EXPECT_LT(longest, std::chrono::milliseconds(kConnectWaitMs / 3));
}

// It changes nothing, so that the test can write the frames by hand.
struct KeyNotingCipher : ILinkCipher {
    void Encrypt(int, const LinkKeys& given, std::span<uint8_t>) const override { keys = given; }
    void Decrypt(int, const LinkKeys&, std::span<uint8_t>) const override {}
    mutable LinkKeys keys;
};

TEST_F(DeviceLogin, WithACipherTheLoginTravelsInSecureFrames)
{
    const auto cipher = std::make_shared<KeyNotingCipher>();
    CTcpSocket::SetCipher(cipher);
    const test::Listener listener;
    auto login = std::async(std::launch::async, [&] {
        return DvrTransportLogin({.host = "127.0.0.1",
                                  .port = listener.Port(),
                                  .credentials = DvrCredentials{"a", "b"},
                                  .waitMs = 30'000,
                                  .keys = {"one", ""}},
                                 m_loginError);
    });
    test::Connection peer = listener.Accept();
    peer.Receive(32);
    peer.Send(AsText(Wire("0:A9 10:0101")));
    const Bytes frame = Copy(AsBytes(peer.Receive(112)));
    EXPECT_THAT((Bytes{frame[8], frame[12], frame[32]}), testing::ElementsAre(80, 36, 0x0A));
    peer.Send(AsText(Wire("8:40 12:20 32:B0 42:07", 96)));

    const auto device = login.get();
    CTcpSocket::SetCipher(nullptr);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Info().ChannelCount(), 7);
    EXPECT_EQ(cipher->keys.first, "one");
    EXPECT_EQ(cipher->keys.second.size(), 16u);
    device->Close();
}

// The one tick thread steps every device's new login, so a probe of a secure link that its device leaves unanswered
// for its 20 s must not hold a step: the probe goes in plain mode, and the login follows its answer or its time-out at
// a later step, in secure frames again.
TEST_F(DeviceLogin, ANewLoginProbesASecureLinkWithoutWaitingInAStep)
{
    constexpr uint64_t kProbeWaitMs = 20'000;
    const auto cipher = std::make_shared<KeyNotingCipher>();
    CTcpSocket::SetCipher(cipher);
    const test::Listener listener;
    auto login = std::async(std::launch::async, [&] {
        return DvrTransportLogin(
            {.host = "127.0.0.1", .port = listener.Port(), .credentials = DvrCredentials{"a", "b"}, .waitMs = 30'000},
            m_loginError);
    });
    test::Connection peer = listener.Accept();
    peer.Receive(32);
    const Bytes secureProbeAnswer = Wire("0:A9 10:0101");
    peer.Send(AsText(secureProbeAnswer));
    peer.Receive(112);
    peer.Send(AsText(Wire("8:40 12:20 32:B0 42:07", 96)));
    const auto device = login.get();
    ASSERT_TRUE(device);
    // The login's twin.
    peer.Receive(112);

    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers);
        const int32_t pending = 1;
        device->SetInfo(kItemReloginPending, &pending, sizeof(pending));
        auto step = std::async(std::launch::async, [&] { device->SetInfo(kItemReloginStep); });
        const bool isPrompt = step.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
        EXPECT_TRUE(isPrompt);
        const std::string probe = peer.Receive(32);
        EXPECT_THAT((Bytes{uint8_t(probe[0]), uint8_t(probe[9])}), testing::ElementsAre(0xA9, 100));
        if (!isPrompt)
            os::AdvanceClock(kProbeWaitMs + 1);
        step.get();

        std::atomic<bool> isLoginSent = false;
        auto steps = std::async(std::launch::async, [&] {
            while (!isLoginSent) {
                device->SetInfo(kItemReloginStep);
                os::Sleep(10);
            }
        });
        if (answers)
            peer.Send(AsText(secureProbeAnswer));
        else
            os::AdvanceClock(kProbeWaitMs + 1);
        const std::string logins = peer.Receive(2 * 112);
        isLoginSent = true;
        steps.get();
        EXPECT_THAT((Bytes{uint8_t(logins[8]), uint8_t(logins[32]), uint8_t(logins[112 + 32])}),
                    testing::ElementsAre(80, 0x0A, 0xA0));
    }
    CTcpSocket::SetCipher(nullptr);
    device->Close();
}

} // namespace
} // namespace GX_LIB
