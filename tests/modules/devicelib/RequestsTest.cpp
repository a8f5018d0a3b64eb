#include "Wire.h"

#include "devicelib/protocol/ControlRequests.h"
#include "devicelib/protocol/Login.h"
#include "devicelib/protocol/MediaRequests.h"
#include "devicelib/protocol/QueryRequests.h"
#include "devicelib/protocol/ServiceRequests.h"

namespace GX_LIB {
namespace {

struct Case {
    DvrRequest built;
    std::vector<Bytes> expected; // none: refused
};

void ExpectAll(const std::vector<Case>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].built.packets, cases[i].expected) << "case " << i;
}

std::vector<Bytes> LoginPair(const std::string& fields, size_t size)
{
    return {Wire("0:0A 30:A1AA " + fields, size), Wire("0:A0 30:A1AA " + fields, size)};
}

MediaSituation Situation(int channels, std::set<std::pair<int, int>> open = {})
{
    return {.channelCount = channels, .isOpen = [open](int c, int stream) { return open.contains({c, stream}); }};
}

// Sets `count` states, `width` bytes apart, to "unchanged" where they are still 0.
Bytes Unchanged(Bytes packet, size_t offset, size_t count, size_t width = 1)
{
    for (size_t i = 0; i < count; ++i)
        if (packet[offset + i * width] == 0)
            packet[offset + i * width] = 2;
    return packet;
}

constexpr SdkDateTime kStart{2024, 3, 5, 10, 20, 30};
constexpr SdkDateTime kEnd{2025, 12, 31, 23, 59, 58};

TEST(DeviceRequests, LoginGoesTwiceWithTheIdentifierInGroupsOfFive)
{
    const DvrCredentials admin{"admin", "pass"};
    ExpectAll({
        {DvrBuildLoginRequest({admin, kLoginTcp, 0, "C0000"}),
         LoginPair("2:0150 4:0B 8:FF 9'C0000 24:0401 32'admin&&pass", 43)},
        {DvrBuildLoginRequest({admin, kLoginTcp, 4, "aaaaabbbbbcccccdddddeeeeeff"}),
         LoginPair("1:040150 4:11 8:FF 9'aaaaabbbbbcccccddddd 29:01 32'admin&&pass 44'eeeee", 49)},
        {DvrBuildLoginRequest({admin, kLoginRelay, 7, "1234567"}),
         LoginPair("1:017120 4:0B 8:FF 9'12345 24:0401 32'admin&&pass", 43)},
        {DvrBuildLoginRequest({std::nullopt, kLoginTcpMarked, 0, "C0000"}), LoginPair("2:0150 24:0401 28:3C", 32)},
        {BuildVersionProbe(), {Wire("0:A9 9:64")}},
        {BuildBind(0x11223344, SubLinkKind::Service, 255), {Wire("0:F1 8:44332211 12:02 13:0001")}},
    });
    EXPECT_EQ(DvrBuildLoginRequest({DvrCredentials{"u", std::string(5000, 'p')}}).packets[0].size(), 32u + 5003);
    EXPECT_EQ(
        BuildRelayRequest("relay", 81, "id7"),
        "POST /ConnectionReady HTTP/1.1\r\n\t\t\t\tAccept: *'/*'\r\n\t\t\t\tContent-Length: "
        "27\r\n\t\t\t\tContent-Type: "
        "application/x-www-form-urlencoded\r\n\t\t\t\tHost: relay:81\r\n\t\t\t\tUser-Agent: TKV CLIENT\r\n\r\n\t\t\t\t"
        "connectionId=id7&endType=CU");
}

TEST(DeviceRequests, MediaRequestRestatesWhatElseIsOpen)
{
    MediaSituation withPreview = Situation(4, {{0, 1}, {2, 0}});
    withPreview.preview = {4, 1};
    MediaSituation withExtra = Situation(4);
    withExtra.extraChannelCount = 2;
    MediaSituation overUdp = Situation(32);
    overUdp.receiver = {false, {10, 0, 0, 9}, 10001};
    MediaSituation overMulticast = Situation(4);
    overMulticast.receiver = {true};

    ExpectAll({
        {BuildMediaRequest(Situation(4, {{1, 0}}), 3, 0, true), {Wire("0:11 4:10 9:01 11:01", 48)}},
        {BuildMediaRequest(withPreview, 2, 0, false), {Wire("0:11 2:01 4:10 8:01 24:0401 32:01", 48)}},
        {BuildMediaRequest(Situation(4), kAllChannels, 0, true), {Wire("0:11 2:01 4:10", 48)}},
        {BuildMediaRequest(withExtra, 5, 2, true), {Wire("0:11 4:10 9:01 26:03 33:02", 48)}},
        {BuildMediaRequest(overUdp, 1, 2, true), {Wire("0:11 4:28 9:01 26:01 32:0A000009 36:1127 38:010102", 72)}},
        {BuildMediaRequest(overMulticast, 1, 0, true), {Wire("0:11 4:28 9:01 26:02 38:010100", 72)}},
        {BuildPreviewRequest(withPreview, {9, 2}), {Wire("0:11 10:01 24:0902")}},
    });
}

TEST(DeviceRequests, MediaRequestHasATableForMoreThanSixteenChannels)
{
    const std::string head = "0:11 4:1801 48:01 52:0001 ";
    ExpectAll({
        {BuildMediaRequest(Situation(32, {{1, 0}}), 3, 1, true),
         {Unchanged(Wire(head + "9:01 11:01 35:01 68:01 196:01", 312), 56, 32, 4)}},
        {BuildMediaRequest(Situation(63), 40, 1, true), {Unchanged(Wire(head + "96:01 160:01", 312), 56, 63)}},
        {BuildMediaRequest(Situation(64), 63, 3, true), {Unchanged(Wire(head + "1:01 119:01 183:03", 312), 56, 64)}},
        {BuildMediaRequest(Situation(128), 70, 2, true),
         {Unchanged(Unchanged(Wire(head + "190:01 254:02", 312), 56, 64), 184, 64)}},
        {BuildMediaRequest(Situation(129), 70, 2, true), {Wire(head, 312)}},
    });
}

TEST(DeviceRequests, PlayBack)
{
    const DvrRecordFileInfo file{.channel = 2,
                                 .start = kStart,
                                 .end = kEnd,
                                 .diskNumber = 0x107,
                                 .startCluster = 0x01020304,
                                 .recordKind = 0x21,
                                 .firstPosition = 5,
                                 .secondPosition = 6};
    DvrRecordFileInfo picture = file;
    picture.recordKind = picture.trailingPosition = picture.hasExplicitEnd = 1;
    picture.explicitEnd = 77;
    const std::string place = " 8:03 9:E80703050A141E 16:07 17:04030201 22:0605 ";

    ExpectAll({
        {BuildPlayBackStart({file, true}), {Wire("0:C2" + place + "24:01 27:01 28:FA7E3F67")}},
        {BuildPlayBackStart({picture, false, true}), {Wire("0:CB" + place + "21:01 27:03 28:4D")}},
        {BuildPlayBackStop(picture), {Wire("0:C9 8:03 21:010605")}},
        {BuildPlayBackPosition(0, 0x100, 2), {Wire("0:CA 8:01 12:0001 16:02")}},
        {BuildPlayBackSpeed(0, -1, 4), {Wire("0:CA 8:01 20:FF04")}},
        {BuildPlayBackPause(1, 3), {Wire("0:CC 1:03 8:02")}},
    });
}

TEST(DeviceRequests, Queries)
{
    const auto query = [](int subType, int key = 0, QueryValues values = {}) {
        return BuildQuery(subType, 1, key, values);
    };
    const auto config = [&](int code) { return query(kQueryConfig, code, {.argument = 0x070009}); };
    ExpectAll({
        {query(0, 0, {.kind = 9, .start = kStart, .end = kEnd}),
         {Wire("0:A5 4:07 8:02 9:E80703050A141E 16:06 25:01 32:E9070C1F173B3A", 39)}},
        {BuildQuery(201, kAllChannels, 0, {.kind = 2}), {Wire("0:A5 4:07 8:FF 16:02", 39)}},
        {query(1), {Wire("0:A2 9:01")}},
        {query(1, 0, {-1}), {Wire("0:A2")}},
        {query(1, 1), {Wire("0:A2 9:01 17:01")}},
        {query(1, 1, {5}), {Wire("0:A2 16:0501")}},
        {query(2), {Wire("0:A8"), Wire("0:A8 8:01")}},
        {query(2, 0, {1}), {}},
        {query(3), {Wire("0:23")}},
        {query(4), {Wire("0:23 8:01")}},
        {query(14), {Wire("0:23 8:04")}},
        {query(15), {Wire("0:23 8:05")}},
        {config(210), {Wire("0:83 9:09")}},
        {config(10), {Wire("0:A8 8'config 16:0A")}},
        {config(5), {Wire("0:A3 1:09 8'config 16:05")}},
        {config(43), {Wire("0:A3 8'config 16:7C 24:0E")}},
        {config(25), {Wire("0:A3 8'config 16:F1")}},
        {config(14), {Wire("0:A3 8'config 16:0E 19:09")}},
        {config(30), {Wire("0:A3 8'config 16:1E 18:09")}},
        {config(190), {Wire("0:A3 8'config 16:BE09")}},
        {config(134), {Wire("0:A3 8'config 16:86 24:09")}},
        {config(125), {Wire("0:A3 8'config 16:7D 24:07")}},
        {query(6), {Wire("0:A1 8:01")}},
        {query(7), {Wire("0:24")}},
        {query(9, 0, {4}), {Wire("0:CD 8:01")}},
        {query(13, 0, {4}), {Wire("0:CD 8:0204")}},
        {query(10, 4), {Wire("0:A4 8:04 12:FF")}},
        {query(10, 31), {Wire("0:A4 8:1F 20:01")}},
        {query(10, 26), {Wire("0:A4 2:01 8:1A")}},
        {query(11, 0, {.kind = 3}), {Wire("0:82 8:0301")}},
        {query(12, 0, {.kind = 1}), {Wire("0:68 8:01 12:04")}},
        {query(12, 0, {.kind = 4}), {Wire("0:A1 8:0C 33:FF", 36)}},
        {query(12, 0, {.kind = 5}), {Wire("0:A6 8:0B")}},
        {query(12, 0, {.argument = 8, .kind = 6}), {Wire("0:A1 8:04 12:08")}},
        {query(100, 0, {.data = {'a', 'b'}}), {Wire("0:81 4:02 8:32 32'ab", 96)}},
        {query(100, 0, {.data = Bytes(70, 1)}), {WithBody("0:81 8:32", Bytes(64, 1))}},
        {query(200, 2, {.data = {7}}), {Wire("0:02 4:01 32:07", 33)}},
        {query(16), {}},
    });
}

TEST(DeviceRequests, Settings)
{
    const auto set = [](int subType, int key, ConfigValues values) {
        return BuildConfigRequest(subType, 1, key, values);
    };
    const auto output = [](const std::string& fields) { return Unchanged(Wire(fields), 12, 20); };
    ExpectAll({
        {set(3, 0, {.argument = 1, .outputKind = 1, .position = 16}), {output("0:1A 28:01")}},
        {set(3, 0, {.argument = 1, .outputKind = 5}), {output("0:1B 8:65 12:01")}},
        {set(3, 0, {.outputKind = 2, .position = 17}), {}},
        {set(3, 0, {.outputKind = 2, .position = -1}), {}},
        {set(5, 125, {.argument = 0x070009, .data = {5}}), {Wire("0:C1 4:01 8'config 16:7D 24:0709 32:05", 33)}},
        {set(5, 13, {.argument = 3}), {Wire("0:C1 8'config 16:0D 20:03")}},
        {set(5, 10, {}), {Wire("0:C6 8'config 16:0A")}},
        {set(6, 0, {.data = Bytes(20, 'x')}), {Wire("0:C5 8'xxxxxxxxxxxxxxxx")}},
        {set(7, 0, {.argument = 2, .time = kStart}), {Wire("0:24 8:01 16:1803050A141E02")}},
        {set(15, 0, {.data = {1, 2}}), {Wire("0:23 8:03 12:0102")}},
        {set(99, 0, {.argument = 0x1234}), {Wire("0:81 8:3412")}},
        {set(101, 0, {.itemSize = 119}), {}},
        {set(102, 2, {}), {Wire("0:80 8:0102")}},
    });

    const auto items =
        set(101, 0,
            {.argument = 9, .flag = true, .data = Wire("0'a 100'z", 120), .items = Wire("20:07", 24), .itemSize = 120});
    ASSERT_EQ(items.packets.size(), 6u);
    EXPECT_EQ(items.packets[5], Wire("0:61 4:14 8:01 12:05 16:09 20:01 24:07 32'z", 52));
    EXPECT_EQ(set(101, 0, {.flag = true, .itemSize = 120}).packets.at(1), Wire("0:61 8:01 12:01"));
}

TEST(DeviceRequests, Control)
{
    const auto control = [](ControlValues values) { return BuildControlRequest(3, values, 0x20); };
    ExpectAll({
        {control({1, 7, 5}), {Wire("0:12 9:03070A05")}},
        {control({1, 16, 5}), {Wire("0:12 9:03100A")}},
        {control({1, 14, 5, 1}), {Wire("0:12 9:030E05 16:4C")}},
        {control({1, 6, 5}), {Wire("0:12 9:03")}},
        {control({2, 51, -1, 2, 3}), {Wire("0:12 9:0333 20:FFFFFFFF 24:02 28:03")}},
        {control({2, 20, 1, 2, 3}), {Wire("0:12 9:03140102 16:03")}},
        {control({3, 0, 1}), {Wire("0:60 8:02")}},
        {control({4, 0, 3, 1, 2, 45}), {Wire("0:60 4:04 8:03 12:01 16:02 32'45&&", 36)}},
        {control({4, 1, 6}), {Wire("0:99 8:06")}},
        {control({4, 2, 1, 9, 2}), {Unchanged(Wire("0:1B 14:01"), 12, 20)}},
        {control({4, 3, 1, 2}), {Wire("0:60 8:06 12:02 16:01")}},
        {control({4, 4, 1, 0x200, 3}), {Wire("0:C5 8:0002 12:03 16:01 28:01")}},
        {control({.type = 4, .kind = 5, .text = "abcdefgh"}), {Wire("0:61 4:0A 8:02 32'ABCDEFGH 40:2020", 42)}},
        {control({.type = 4, .kind = 5, .text = "abcdefghi"}), {}},
        {control({.type = 4, .kind = 8, .text = "a\nb"}), {Wire("0:61 4:05 8:02 12:03 32:4120422020", 37)}},
        {control({4, 6}), {}},
        {control({4, 7}), {Wire("0:61 8:02 12:02")}},
        {control({.type = 4, .kind = 9, .number = 0x102}), {Wire("0:60 4:04 8:0A 32:0201", 36)}},
        {control({.type = 4, .kind = 10, .a = 2, .text = "hi"}), {Wire("0:60 4:02 8:08 16:02 32'hi", 34)}},
        {control({4, 10}), {}},
        {control({4, 11, 2}), {Wire("0:60 8:09 16:02")}},
        {control({4, 13, 0x8001}), {Wire("0:6A 8:0180")}},
        {control({4, 14}), {}},
        {control({5, 4}), {Wire("0:25 8:0304")}},
    });
}

TEST(DeviceRequests, TalkUpgradeTransfersAndSmallChannels)
{
    const TalkValues talk{.talkValue = 6, .formatWord = 0x00030002};
    const UpgradeValues calibration{.path = "x/" + std::string(kCalibrationMarker) + "/A_1"};
    ExpectAll({
        {BuildTalkSwitch(talk, true), {Wire("0:1D 8:02 13:0203"), Wire("0:C0 8:06 12:01")}},
        {BuildTalkSwitch(talk, false), {Wire("0:1D 8:03 13:0203"), Wire("0:C0 8:06")}},
        {BuildTalkData(talk, Bytes(1041, 9)),
         {WithBody("0:1D 8:02 12:060203", Bytes(1040, 9)), WithBody("0:1D 8:02 12:060203", {9})}},
        {BuildTalkData(talk, {}), {}},
        {BuildUpgradeStart({"a.bin", 2, 0x10203}), {Wire("0:C7 8:02 10'start 24:01 28:030201")}},
        {BuildUpgradeStart(calibration), {Wire("0:D1 10'start 24:01")}},
        {BuildUpgradeData(2, 0x102, Bytes{5}), {Wire("0:C7 4:01 8:02 10:0201 24:03 32:05", 33)}},
        {BuildUpgradeData(7, 1, Bytes{5}, {3, 2}), {Wire("0:D1 4:01 8:07 10:01 24:0303 29:02 32:05", 33)}},
        {BuildUpgradeData(2, 0, Bytes(0x8001)), {}},
        {BuildUpgradeEnd({.kind = 2, .endFlag = true}, 0x104), {Wire("0:C7 8:0204 10'End 20:01 24:02")}},
        {BuildTransferRequest({kTransferExport}), {Wire("0:F8 8:F8")}},
        {BuildTransferRequest({kTransferExportEx, 4}), {Wire("0:D3 8:D304")}},
        {BuildTransferRequest({kTransferImport, 0, true, Bytes(5000, 1)}),
         {WithBody("0:F5 1:0102 8:F5 12:8813", Bytes(4064, 1)), WithBody("0:F5 1:0202 8:F5 12:8813", Bytes(936, 1))}},
        {BuildTransferRequest({kTransferImportEx, 4, false, Bytes(2016, 1)}),
         {WithBody("0:D2 1:0101 8:D20401 12:E007", Bytes(2016, 1))}},
        {BuildTransferRequest({kTransferImport}), {}},
        {BuildTransparentOpen(2, 9), {Wire("0:20 8:0301 13:0901")}},
        {BuildTransparentSettings(1, Bytes(40, 3)), {WithBody("0:25 8:0202", Bytes(40, 3))}},
        {BuildUserRequest({4, {1}}), {Wire("0:A6 4:01 8:04 32:01", 33)}},
        {BuildGpsSubscription({true, 1, 2}), {Wire("0:68 8:02 12:9B 24:01 28:02")}},
        {BuildAlarmListening(kListenPlain, 5), {Wire("0:A1")}},
        {BuildAlarmListening(2, 5), {}},
    });

    const DvrRequest listening = BuildAlarmListening(kListenExtended, 0x105);
    ASSERT_EQ(listening.packets.size(), 57u);
    EXPECT_EQ(listening.packets[13], Wire("0:68 8:02 12:9D 28:0501"));
    EXPECT_EQ(listening.packets[39], Wire("0:68 8:02 12:C5 28:0501"));
}

} // namespace
} // namespace GX_LIB
