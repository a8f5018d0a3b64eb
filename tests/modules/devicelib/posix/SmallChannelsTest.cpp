#include "SdkFixture.h"

namespace GX_LIB {
namespace {

using testing::ElementsAre;
using Type = DvrChannelType;

class SmallChannels : public SdkFixture {
protected:
    static void Keep(Frames& calls, int value, ByteSpan data)
    {
        const Bytes call = Word(value) + Copy(data);
        Frames::Add(nullptr, 0, call.data(), int(call.size()), &calls);
    }

    // Each call of the callback is kept as its value and its data.
    KXPtr<CDvrChannel> Open(Type type, DvrOpenParam param)
    {
        param.callback = [this](CDvrChannel&, const void* data, int length, int value) {
            Keep(m_frames, value, AsSpan(data, length));
            return 1;
        };
        KXPtr<CDvrChannel> channel = Device().OpenChannel(type, param);
        if (!channel)
            throw std::runtime_error("the channel did not open");
        return channel;
    }

    // Sends the packets and gives the callback's calls, once there are so many.
    std::vector<Bytes> Calls(const Bytes& packets, size_t count)
    {
        m_sim->SendToAll(sim::Role::Main, packets);
        EXPECT_TRUE(WaitFor([&] { return m_frames.Count() >= count; }));
        return m_frames.All();
    }
};

TEST_F(SmallChannels, SerialDataGoesBothWays)
{
    const Bytes data = Noise(40, 1);
    for (bool isExtended : {true, false}) {
        Login({.extendedAbilities = isExtended});
        m_sim->Intercept([](const sim::Request&) { return Bytes(); });
        const auto port = Open(Type::Transparent, {.channel = 1});
        EXPECT_EQ(port->SetOption(0, data.data(), 40), 1);
        EXPECT_EQ(port->SetOption(0, data.data(), 39), isExtended);
        const Bytes expected = WithBody(isExtended ? "0:00" : "0:25 8:0202", data);
        EXPECT_TRUE(WaitFor([&] {
            return testing::Value(m_sim->Requests(), testing::Contains(testing::Field(&sim::Request::bytes, expected)));
        }));
        EXPECT_EQ(Calls(WithBody("0:20 8:011234", data), isExtended ? 1 : 2).back(), Word(0x1234) + data);
        port->Close();
    }
}

TEST_F(SmallChannels, ASnapshotIsJoinedFromItsPackets)
{
    Login({});
    const PictureCallback onPicture = [this](int channel, ByteSpan picture, int type, int value) {
        Keep(m_otherFrames, channel << 16 | type << 8 | value, picture);
    };
    const auto snapshot = Open(Type::Snapshot, {.channel = 2});
    snapshot->SetOption(100, &onPicture);
    snapshot->SetOption(101, nullptr, 9);
    for (int i = 0; i < 3; ++i)
        snapshot->SetOption(102, nullptr, 1);

    EXPECT_EQ(Calls(WithBody("0:E6 8:02 10:F1 24:05", {1, 2}) + WithBody("0:E6 8:02 24:09", {3}) +
                        WithBody("0:E6 8:02 10:02", {4}) + WithBody("0:E6 8:02 10:03", {}) +
                        WithBody("0:BC 8:02 10:03 24:0A", {5}),
                    5)[1],
              Word(0) + Bytes{3});
    int counter = 0;
    ASSERT_TRUE(WaitFor([&] { return snapshot->GetOption(102, &counter) == 0 && counter == 1; }));
    EXPECT_THAT(m_otherFrames.All(), ElementsAre(Word(0x020109) + Bytes{1, 2, 3, 4}, Word(0x020609) + Bytes{5}));
    snapshot->SetOption(102, nullptr, 0);
    snapshot->GetOption(102, &counter);
    EXPECT_EQ(counter, -1);
}

TEST_F(SmallChannels, ASnapshotStartsOverAtAFirstPacketAndAfterItsLinkComesBack)
{
    Login({});
    const PictureCallback onPicture = [this](int, ByteSpan picture, int, int) { Keep(m_otherFrames, 0, picture); };
    const auto snapshot = Open(Type::Snapshot, {.channel = 2});
    snapshot->SetOption(100, &onPicture);
    const auto send = [this](int position, uint8_t byte) {
        const size_t packets = m_frames.Count() + 1;
        m_sim->SendToAll(sim::Role::Main, WithBody("0:E6 8:02 10:0" + std::to_string(position), {byte}));
        ASSERT_TRUE(WaitFor([&] { return m_frames.Count() == packets; }));
    };
    constexpr int kFirst = 1, kLast = 2;
    send(kFirst, 1);
    send(kFirst, 2);
    send(kLast, 3);

    send(kFirst, 4);
    m_sim->CutLinks(sim::Role::Media);
    ASSERT_TRUE(WaitFor([&] {
        os::Sleep(50);
        os::AdvanceClock(700);
        return m_sim->OpenConnections(sim::Role::Media) == 1;
    }));
    send(kLast, 5);
    send(kFirst, 6);
    send(kLast, 7);
    EXPECT_THAT(m_otherFrames.All(), ElementsAre(Word(0) + Bytes{2, 3}, Word(0) + Bytes{6, 7}));
}

TEST_F(SmallChannels, ControlAndUserRepliesGiveTheirVerdicts)
{
    Login({});
    m_sim->Intercept([](const sim::Request&) { return Bytes(); });
    Open(Type::Control, {.values = ControlValues{.type = kControlDevice, .kind = 1}});
    Open(Type::User, {.values = UserValues{.operation = 1}});
    const Bytes users = WithBody("0:B5 8:01 12:06", {7, 8});
    EXPECT_THAT(
        Calls(Wire("0:1A 8:03") + Wire("0:60 8:04 12:09") + Wire("0:60 8:0A 12:05") + Wire("0:6B 8:01") + users, 4),
        ElementsAre(Word(3), Word(5), Word(0), Word(6) + users));
}

TEST_F(SmallChannels, APositionReachesBothCallbacksOfAMobileDevice)
{
    Login({.typeCode = 9, .extendedAbilities = false});
    Open(Type::Gps, {.values = GpsValues{.subscribe = true},
                     .onPosition = [this](ByteSpan position) { Keep(m_frames, 1, position); }});
    EXPECT_THAT(Calls(WithBody("0:69 8:02 12:9B", {4, 2}), 2),
                ElementsAre(Word(0) + Bytes{4, 2}, Word(1) + Bytes{4, 2}));
}

} // namespace
} // namespace GX_LIB
