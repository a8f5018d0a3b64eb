#include "KXMedia/KXStreamSmart.h"
#include "ZUTANetSDK/DVRDeviceManager.h"
#include "ZUTANetSDK/DVRModule.h"
#include "simdevice/Device.h"
#include "support/Crowd.h"
#include "support/Engine.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

namespace {

struct Listener {
    void OnEvent(void*, KXEvent code, void* data, intptr_t param)
    {
        if (code == KXEvent::PacketReceived)
            packets += AsText(static_cast<CPacket*>(data)->Payload()) == "result";
        else if (DVRStreamState(reinterpret_cast<intptr_t>(data)) == DVRStreamState::Failed)
            error = int(param);
    }

    std::atomic<int> packets = 0;
    std::atomic<int> error = 0;
};

struct User : Listener {
    explicit User(const std::string& url) : stream(KXCore_Create<IKXStreamSmart>("ikxstreamsmart", url.c_str()))
    {
        stream->Connect(static_cast<Listener*>(this), KXCallback<&Listener::OnEvent>);
        stream->SetUrl(CKXUrl(url));
        startResult = stream->Start();
    }

    bool GetsMore()
    {
        const int before = packets;
        return test::WaitFor([&] { return packets > before; });
    }

    KXPtr<IKXStreamSmart> stream;
    int startResult = 0;
};

class DvrSmartStream : public testing::Test {
protected:
    // Every packet is cut inside its header.
    static sim::Options Analytics(size_t channels, int digital = 0)
    {
        sim::Options options;
        options.channels.assign(channels, {.smart = {{.payload = sim::ToBytes("result")}}});
        options.extraChannels = digital;
        options.smartIntervalMs = 10;
        options.cutting = {.minBody = 12, .maxBody = 12};
        return options;
    }

    const test::Engine m_engine{{{"ZUTANetSDK", ZUTANetSDK_GetModuleOps}}};
};

TEST_F(DvrSmartStream, TwoUsersShareOneStreamUntilTheLastStops)
{
    const sim::Device device(Analytics(4));
    User first(device.Url("/mode=smart&idc=3")), second(device.Url("/mode=smart&idc=3"));
    ASSERT_TRUE(first.GetsMore());
    EXPECT_EQ(first.stream->Start(), -7);
    first.stream->Stop();
    ASSERT_TRUE(second.GetsMore());
    EXPECT_EQ(std::tuple(device.AcceptedLogins(), device.Count(0xF1), device.SmartSubscribers(2)),
              std::tuple(1u, 1u, 1u));

    second.stream.Reset();
    EXPECT_TRUE(test::WaitFor([&] { return device.OpenConnections() == 0; }));
    EXPECT_THAT(device.Violations(), testing::IsEmpty());
    EXPECT_EQ(User(device.Url("/mode=smart&idc=0")).startResult, -4);
}

TEST_F(DvrSmartStream, ReachesChannelsAboveSixteen)
{
    for (const auto& [count, digital] : {std::pair(20, 4), std::pair(32, 0), std::pair(64, 40)}) {
        const sim::Device device(Analytics(size_t(count), digital));
        EXPECT_TRUE(User(device.Url("/mode=smart&idc=" + std::to_string(count))).GetsMore()) << count;
        EXPECT_THAT(device.Violations(), testing::IsEmpty());
    }
}

TEST_F(DvrSmartStream, SubscribesAgainAfterTheControlLinkDrops)
{
    sim::Device device(Analytics(4));
    User user(device.Url("/mode=smart&idc=1"));
    ASSERT_TRUE(user.GetsMore());
    os::AdvanceClock(10'000);
    ASSERT_TRUE(test::WaitFor([&] { return device.Count(0xA1) == 2; }));

    device.CutLinks(sim::Role::Main);
    ASSERT_TRUE(test::WaitFor([&] { return user.error == -14; }));
    os::AdvanceClock(30'000);
    ASSERT_TRUE(user.GetsMore());
    EXPECT_EQ(device.Count(0x01), 2u);
}

TEST_F(DvrSmartStream, ReportsARefusedLoginAndSilence)
{
    sim::Device device(Analytics(4));
    User owner(device.Url("/mode=smart&idc=1"));
    User stranger("zuta://admin:guess@127.0.0.1:" + std::to_string(device.Port()) + "/mode=smart&idc=1");
    ASSERT_TRUE(owner.GetsMore());
    EXPECT_TRUE(test::WaitFor([&] { return stranger.error == -29; }));
    EXPECT_EQ(stranger.packets, 0);

    device.Stall(true);
    EXPECT_TRUE(test::WaitFor([&] { return os::AdvanceClock(60'000), owner.error == -2; }));
}

TEST_F(DvrSmartStream, StartsAndStopsUnderTraffic)
{
    const sim::Device device(Analytics(4));
    const auto churn = [&] {
        for (int round = 0; round < 30; ++round) {
            User user(device.Url("/mode=smart&idc=" + std::to_string(1 + round % 2)));
            EXPECT_TRUE(round % 3 != 0 || user.GetsMore());
        }
    };
    User steady(device.Url("/mode=smart&idc=2"));
    const std::jthread other(churn);
    churn();
}

// The device's worker tells a channel's states and frames with no lock held, and holds the stream that it steps: a
// subscriber may leave, subscribe another or let go of the last hold of the channel there, which stops it.
TEST_F(DvrSmartStream, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const sim::Device device(Analytics(4));
    const std::string url = device.Url("/mode=smart&idc=2");
    test::Crowd<IKXStreamSmart>{.make =
                                    [&](int) {
                                        KXPtr<IKXStreamSmart> stream =
                                            KXCore_Create<IKXStreamSmart>("ikxstreamsmart", url.c_str());
                                        EXPECT_EQ(stream->SetUrl(CKXUrl(url)), kOk);
                                        return stream;
                                    },
                                .start = [](IKXStreamSmart& stream, int) { ASSERT_EQ(stream.Start(), kOk); }}
        .Run();
    EXPECT_TRUE(test::WaitFor([&] { return device.OpenConnections() == 0; }));
    EXPECT_THAT(device.Violations(), testing::IsEmpty());
}

} // namespace
