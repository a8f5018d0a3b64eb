#include "Wire.h"

#include "devicelib/device/Device.h"
#include "devicelib/device/Dispatch.h"
#include "devicelib/protocol/Records.h"
#include "support/Peer.h"

namespace GX_LIB {
namespace {

using Type = DvrChannelType;

// A device on a link to a silent peer, whose packets the test hands in itself.
class DeviceChannels : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CNetManager::Init()); }
    void TearDown() override
    {
        m_device.Reset();
        CNetManager::Uninit();
    }

    CDvrDevice& Make(int type = 20)
    {
        auto link = std::make_unique<CTcpSocket>();
        EXPECT_TRUE(link->ConnectV4("127.0.0.1", m_listener.Port()));
        m_peer = m_listener.Accept();
        m_device = DvrCreateDevice(std::move(link),
                                   {.type = type, .channelCount = 4, .countB = 3, .canTalk = true, .canPreview = true},
                                   {.isSingleLink = true});
        return *m_device;
    }

    struct Call {
        Bytes data;
        int length, value;
        bool operator==(const Call&) const = default;
    };

    KXPtr<CDvrChannel> Open(Type type, DvrOpenParam param)
    {
        param.callback = [this](CDvrChannel&, const void* data, int length, int value) {
            m_calls.push_back(
                {data ? Copy({static_cast<const uint8_t*>(data), size_t(length)}) : Bytes(), length, value});
            return 1;
        };
        return m_device->OpenChannel(type, param);
    }

    void Receive(const Bytes& packet)
    {
        DvrRawTap(DvrPacket(packet), m_device.Get());
        EXPECT_EQ(DvrDispatchPacket(DvrPacket(packet), m_device.Get()), 1);
    }

    test::Listener m_listener;
    std::optional<test::Connection> m_peer;
    KXPtr<CDvrDevice> m_device;
    std::vector<Call> m_calls;
};

// Every channel is open, so a packet that goes astray shows.
struct AllChannelsOpen : IRouteTarget {
    bool Deliver(const ChannelKey& key, const DvrPacket& packet) override
    {
        log += (log.empty() ? "" : " ") + std::to_string(int(key.type)) + "," + std::to_string(key.index) + "," +
               std::to_string(key.kind);
        packets.push_back(Copy(packet.All()));
        return key != closed;
    }
    void DeliverEnd(const ChannelKey& key) override { log += " end" + std::to_string(key.index); }
    void OnBindAnswered() override { log += "bound"; }
    int PreviewChannelNumber() const override { return 4; }
    bool IsDdnsServer() const override { return isDdns; }

    std::optional<ChannelKey> closed;
    bool isDdns = false;
    std::string log;
    std::vector<Bytes> packets;
};

AllChannelsOpen Route(const Bytes& packet, AllChannelsOpen target = {})
{
    DvrRoutePacket(DvrPacket(packet), target);
    return target;
}

TEST(DeviceRouting, EachPacketReachesItsChannelsAndNoOthers)
{
    const std::pair<std::string, std::string> bare[] = {
        {"0:BC 8:02 24:03", "1,2,0"},
        {"0:BC 8:02 24:06", "1,2,2"},
        {"0:BC 8:02 24:0A", "17,2,0"},
        {"0:BC 8:04 24:06", "5,0,0"},
        {"0:BB 8:02", "3,1,0 end1"},
        {"0:B1", "2,12,16 6,0,0"},
        {"0:B1 8:0A", "2,12,16 6,0,0"},
        {"0:B1 8:01", "2,12,0 2,12,16 6,0,0"},
        {"0:69 8:02", ""},
        {"0:B6", "2,0,0"},
        {"0:B7", "2,0,0"},
        {"0:E5", "2,0,0"},
        {"0:B2 10:01 17:01", "2,1,0"},
        {"0:B2 17:01", "2,1,1"},
        {"0:B8", "2,2,0 2,5,10"},
        {"0:B3 16:02", "2,5,2"},
        {"0:B3 16:7C 24:0D", "2,5,22"},
        {"0:B3 16:7C 24:0E", "2,5,43"},
        {"0:B3 16:7C 24:FF", "2,5,600"},
        {"0:B3 16:E9 24:01", "2,5,23"},
        {"0:B3 16:91", "2,5,26"},
        {"0:B3 16:8D", "2,5,24"},
        {"0:B3 16:F1", "2,5,25"},
        {"0:B4 8:1A", "2,10,26"},
        {"0:B5 8:0B", "2,12,0"},
        {"0:B5 8:03", "12,3,0"},
        {"0:82 8:32", "2,11,0"},
        {"0:83", "2,5,210"},
        {"0:E3", "2,3,0"},
        {"0:E3 8:01", "2,4,0"},
        {"0:E3 8:05", "2,15,0"},
        {"0:E3 8:04", ""},
        {"0:E4", "2,8,0"},
        {"0:E4 8:01", "2,9,0"},
        {"0:E4 8:02", "2,13,0"},
        {"0:24", "2,7,0"},
        {"0:24 8:01", ""},
        {"0:80", "8,102,0"},
        {"0:81", "8,20,0"},
        {"0:C1", "6,0,0 8,0,0"},
        {"0:1E 8:01", ""},
        {"0:00", "21,200,0"},
        {"0:02", "21,200,0"},
        {"0:01", "20,200,0"},
        {"0:03", "20,200,0"},
        {"0:1A", "7,0,0"},
        {"0:1B", "7,0,0"},
        {"0:60", "7,0,0"},
        {"0:6B", "7,0,0"},
        {"0:1D", "11,0,0"},
        {"0:C0", ""},
        {"0:20 8:02", "10,2,0"},
        {"0:BA", "4,0,0"},
        {"0:E8", "4,0,0"},
        {"0:F6 8:F6", "19,0,0"},
        {"0:FB 8:FB", "19,0,0"},
        {"0:D2 8:D2", "19,0,0"},
        {"0:D3 8:D2", ""},
        {"0:E6 8:03", "17,3,0"},
        {"0:F3", "bound"},
        {"0:F1", ""},
        {"0:B0", ""},
    };
    for (const auto& [fields, receivers] : bare)
        EXPECT_EQ(Route(Wire(fields)).log, receivers) << fields;

    const std::pair<std::string, std::string> withBody[] = {
        {"0:BB 8:01", "3,0,0"},    {"0:BB 8:01 15:12", "3,0,0 end0"},
        {"0:B1 8:01", "2,6,0"},    {"0:B1 8:09", "6,0,0"},
        {"0:B1 8:0C", "2,12,0"},   {"0:B1 8:02", ""},
        {"0:73", "2,12,17 6,0,0"}, {"0:69 8:02 12:9B", "18,0,0 2,12,17 6,0,0"},
    };
    for (const auto& [fields, receivers] : withBody)
        EXPECT_EQ(Route(WithBody(fields, {1})).log, receivers) << fields;

    AllChannelsOpen other;
    other.closed = {Type::Query, 0};
    other.isDdns = true;
    EXPECT_EQ(Route(Wire("0:B6"), other).log, "2,0,0 2,201,0");
    EXPECT_EQ(Route(Wire("0:82 8:32"), other).log, "2,100,0");
}

TEST(DeviceRouting, NoticesBecomeAlarms)
{
    const Bytes saved = Wire("0:C1 9:01");
    EXPECT_THAT(Route(saved).packets,
                testing::ElementsAre(Wire("0:69 8:02 12:FF", 36), Wire("0:69 8:02 12:FB 33:02", 36), saved));
    EXPECT_THAT(Route(Wire("0:1E 8:03")).packets, testing::ElementsAre(Wire("0:69 8:02 12:FD", 36)));
}

TEST_F(DeviceChannels, AReplyPassesTheDecoysAndNothingComesAfterClose)
{
    CDvrDevice& device = Make();
    const auto wanted = Open(Type::Query, {.subType = kQueryInfo, .key = 14});
    for (const auto& decoy :
         {Open(Type::Query, {.subType = kQueryInfo, .key = 15}),
          Open(Type::Query, {.subType = kQueryConfig, .key = 14}), Open(Type::Config, {.subType = kSetKeyFrame}),
          Open(Type::RawQuery, {.subType = kQueryRaw}), Open(Type::Alarm, {})})
        ASSERT_TRUE(decoy);

    Receive(WithBody("0:B4 8:0E 16:07", {1, 2}));
    EXPECT_TRUE(wanted->Close());
    Receive(WithBody("0:B4 8:0E", {3}));
    EXPECT_THAT(m_calls, testing::ElementsAre(Call{{1, 2}, 2, 7}));
    EXPECT_EQ(DvrDispatchPacket(DvrPacket(Bytes(31)), &device), -1);
    EXPECT_EQ(DvrDispatchPacket(DvrPacket(Bytes(32)), nullptr), -1);
}

TEST_F(DeviceChannels, OpensAreCheckedAndDuplicatesRefused)
{
    CDvrDevice& device = Make();
    const auto opens = [&](Type type, const DvrOpenParam& param) { return bool(Open(type, param)); };
    const DvrOpenParam turn{.values = ControlValues{kControlPanTilt}}, command{.values = ControlValues{kControlDevice}};
    const std::tuple<Type, DvrOpenParam, bool> sequence[] = {
        {Type::Media, {.channel = 2}, true},
        {Type::Media, {.channel = 2}, false},
        {Type::Media, {.channel = 2, .subType = 1}, true},
        {Type::Media, {.channel = 4}, false},
        {Type::Media, {.channel = -1}, false},
        {Type::Media, {.key = kLinkUdp}, false},
        {Type::Media, {.subType = 7}, true},
        {Type::Media, {.subType = 7}, true},
        {Type::Query, {.subType = 12, .key = 16}, true},
        {Type::Query, {.subType = 12}, true},
        {Type::Query, {.subType = 12, .key = 17}, false},
        {Type::Query, {.channel = 4}, false},
        {Type::Query, {.subType = kQueryDdnsName}, false},
        {Type::RawQuery, {}, false},
        {Type::Control, turn, true},
        {Type::Control, turn, true},
        {Type::Control, command, true},
        {Type::Control, command, false},
        {Type::Download, {.values = DownloadRequest{{.channel = -1}}}, false},
        {Type::Transparent, {.channel = 3}, false},
        {Type::Config, {.subType = kSetNothing}, true},
        {Type::Config, {.subType = 4}, false},
        {Type::Alarm, {.channel = 2}, false},
        {Type::Snapshot, {.channel = 3}, true},
        {Type::Gps, {}, false},
        {Type(13), {}, false},
    };
    for (size_t i = 0; i < std::size(sequence); ++i)
        EXPECT_EQ(opens(std::get<0>(sequence[i]), std::get<1>(sequence[i])), std::get<2>(sequence[i])) << i;
    EXPECT_FALSE(device.FindChannel({Type::Media, 0, 7}));

    device.Close();
    EXPECT_FALSE(opens(Type::User, {}));
    EXPECT_FALSE(device.FindChannel({Type::User})) << "a request that cannot be sent leaves no channel";

    Make(kDeviceMobile);
    EXPECT_TRUE(opens(Type::Gps, {}));
    EXPECT_FALSE(opens(Type::Snapshot, {}));
    Make(kDeviceDdns);
    EXPECT_FALSE(opens(Type::Raw, {}));
    EXPECT_TRUE(opens(Type::Query, {.subType = kQueryDdnsName}));
    Receive(WithBody("0:82 8:32 12:01", {1}));
    Receive(WithBody("0:82 8:32", {2}));
    EXPECT_THAT(m_calls, testing::ElementsAre(Call{{2}, 1, 0}));
    EXPECT_FALSE(DvrCreateDevice(std::make_unique<CTcpSocket>(), {.type = kDeviceRefused}, {}));
}

TEST_F(DeviceChannels, ClosingAReplacedChannelLeavesItsSuccessor)
{
    CDvrDevice& device = Make();
    const DvrOpenParam exporting{.values = TransferValues{kTransferExport}};
    const auto first = Open(Type::Back, exporting);
    const auto second = Open(Type::Back, exporting);
    first->Close();
    EXPECT_EQ(device.FindChannel({Type::Back}), second);
}

TEST_F(DeviceChannels, QueriesGetTheirPartOfTheReply)
{
    Make();
    const Bytes time = Wire("0:24 16:18");
    const std::tuple<Type, DvrOpenParam, Bytes, Call> cases[] = {
        {Type::Query, {.subType = 0}, WithBody("0:B6", Bytes(23)), {{}, 0, 0}},
        {Type::Query, {.subType = 2}, WithBody("0:B8 8:01", {5}), {{5}, 1, 1}},
        {Type::Query, {.subType = 5, .key = 13}, WithBody("0:B3 16:0D 20:04", {5}), {{5}, 1, 4}},
        {Type::Query, {.subType = 7}, time, {time, 32, 0}},
        {Type::Query, {.subType = 9}, WithBody("0:E4 8:01 10:0001", {5}), {{5}, 1, 256}},
        {Type::Query, {.subType = 12, .key = 17}, WithBody("0:69 8:01 16:03", {5}), {{5}, 1, 3}},
        {Type::Query, {.subType = 15}, Wire("0:E3 8:05 12:01 27:0203"), {Wire("0:0301 16:02", 33), 33, 1}},
        {Type::Config, {.subType = 102}, Wire("0:80"), {{}, 1, 0}},
        {Type::RawConfig, {.subType = 200}, Wire("0:03"), {Wire("0:03"), 32, 0}},
        {Type::Preview, {}, WithBody("0:BC 8:04", {5}), {{5}, 1, 0}},
    };
    for (const auto& [type, param, reply, call] : cases) {
        const auto channel = Open(type, param);
        m_calls.clear();
        Receive(reply);
        EXPECT_THAT(m_calls, testing::ElementsAre(call)) << param.subType;
        channel->Close();
    }
}

TEST_F(DeviceChannels, ALongListPartAsksForTheNext)
{
    Make();
    Open(Type::Query, {.subType = kQueryList});
    Receive(WithBody("0:B2 8:0110", Bytes(2049)));
    Receive(WithBody("0:B2 8:0110", Bytes(2048)));
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[0].value, 4097);
    EXPECT_EQ(m_calls[1].value, -1);
    m_device->Close();
    EXPECT_EQ(Copy(AsBytes(m_peer->ReceiveUntilClosed())), Wire("0:A2 9:01") + Wire("0:A2"));
}

TEST_F(DeviceChannels, StatisticsCountFromTheFirstQuestionOn)
{
    Make();
    const auto statistics = Open(Type::Statistics, {});
    const auto raw = Open(Type::Raw, {});
    Receive(Wire("0:77"));
    EXPECT_EQ(statistics->GetOption(0, nullptr), 0);
    EXPECT_EQ(statistics->GetOption(0, raw.Get()), 0);
    Receive(WithBody("0:77", Bytes(8)));
    EXPECT_EQ(statistics->GetOption(0, nullptr), 40);
    EXPECT_EQ(statistics->GetOption(0, raw.Get()), 40);

    const auto media = Open(Type::Media, {});
    for (int i = 0; i < 20; ++i) {
        media->AddCount(100'000);
        os::AdvanceClock(1000);
    }
    EXPECT_NEAR(double(media->TakeCount()), 100'000, 20'000);
}

TEST_F(DeviceChannels, ADownloadEndsOnlyAfterDataAndRestoresThePlayStateOnClose)
{
    Make();
    const auto download = Open(Type::Download, {.values = DownloadRequest{{.channel = 1, .trailingPosition = 1}}});
    Receive(Wire("0:BB 8:02"));
    download->Deliver();
    EXPECT_TRUE(m_calls.empty());
    Receive(WithBody("0:BB 8:02 15:12", {9}));
    download->Deliver();
    download->Deliver();
    EXPECT_THAT(m_calls, testing::ElementsAre(Call{{9}, 1, 1}, Call{{}, -1, 1}));

    const DownloadRequest next{{.channel = 1, .diskNumber = 5}};
    EXPECT_TRUE(download->Pause(2));
    EXPECT_TRUE(download->SetOption(1, &next, sizeof(next)));
    download->Close();
    EXPECT_FALSE(download->Pause(0));
    m_device->Close();
    const Bytes stop = Wire("0:C9 8:02 21:01"), paused = Wire("0:CC 1:02 8:02");
    EXPECT_EQ(Copy(AsBytes(m_peer->ReceiveUntilClosed())), stop + Wire("0:C2 8:02 21:01") + paused + stop +
                                                               Wire("0:C2 8:02 16:05") + paused +
                                                               Wire("0:CC 1:03 8:02") + Wire("0:C9 8:02"));
}

TEST(DeviceRecords, ListsAreRead)
{
    const auto files = DvrParseRecordList(3, Wire("24:C0 28:1EA5CA60 32:FA7E3F67 36:0004 40:09 44:010203", 50));
    ASSERT_EQ(files.size(), 2u);
    const DvrRecordFileInfo& file = files[1];
    EXPECT_EQ(file.start, (SdkDateTime{2024, 3, 5, 10, 20, 30}));
    EXPECT_EQ(file.end, (SdkDateTime{2025, 12, 31, 23, 59, 58}));
    EXPECT_THAT((std::array{uint32_t(file.channel), file.fileSize, file.startCluster, file.diskNumber,
                            file.secondPosition, file.firstPosition, file.recordKind}),
                testing::ElementsAre(3, 1024, 9, 1, 2, 3, 4));

    EXPECT_EQ(DvrParseStateList(DvrPacket(Wire("12:010002"))).states, (Bytes{1, 0}));
    EXPECT_EQ(DvrParseStateList(DvrPacket(Wire("", 40))).states.size(), 20u);
    EXPECT_TRUE(DvrParseStateList(DvrPacket(Wire("9:01"))).states.empty());
}

TEST(DeviceRecords, ClippingScalesTheExpectedSize)
{
    const auto at = [](int minute) { return SdkDateTime{2024, 1, 1, 9 + minute / 60, minute % 60, 0}; };
    const std::array<int, 5> cases[] = {
        // file start, file end, request start, request end, kilobytes
        {50, 70, 60, 90, 600}, {50, 70, 0, 90, 1200}, {50, 70, 55, 60, 300},
        {50, 70, 80, 90, 1},   {50, 50, 60, 90, 1},   {70, 50, 80, 90, 0},
    };
    for (const auto& [fileStart, fileEnd, start, end, kilobytes] : cases) {
        DvrRecordFileInfo file{.fileSize = 1200, .start = at(fileStart), .end = at(fileEnd)};
        EXPECT_EQ(ClipRecordFile(file, at(start), at(end)), kilobytes);
        EXPECT_EQ(file.start, at(std::max(fileStart, start)));
        EXPECT_EQ(file.end, at(std::min(fileEnd, end)));
    }
}

} // namespace
} // namespace GX_LIB
