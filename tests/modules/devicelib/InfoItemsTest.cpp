#include "Wire.h"

#include "devicelib/device/InfoStore.h"
#include "devicelib/protocol/StrParse.h"
#include "devicelib/protocol/TextAbilities.h"

namespace GX_LIB {
namespace {

using testing::ElementsAre;

Bytes Read(const CDvrInfoStore& info, int item, size_t size)
{
    Bytes bytes(size, 0xEE);
    info.Get(item, bytes);
    return bytes;
}

TEST(DeviceLoginAnswer, GivesTheRecordOrTheReason)
{
    const DvrLoginReply reply =
        DvrParseLoginReply(DvrPacket(Wire("0:B0 1:02 3:70 10:10 12:09 13:01 16:04030201 31:08")));
    ASSERT_FALSE(reply.refusalReason);
    EXPECT_EQ(reply.device.typeName, "QZDVR_BAV");
    EXPECT_EQ(reply.loginId, 0x01020304u);
    EXPECT_THAT((std::array{reply.device.type, reply.device.channelCount, reply.device.countA, reply.nibble, reply.bit,
                            reply.previewByte}),
                ElementsAre(18, 16, 8, 7, 1, 2));

    EXPECT_EQ(DvrParseLoginReply(DvrPacket(Wire("4:05 12:FF 32'CameraX", 39))).device.typeName, "Camer");
    EXPECT_EQ(DvrParseLoginReply(DvrPacket(Wire("4:F0 12:FF 32'Ca", 34))).device.typeName, "Ca");
    EXPECT_EQ(DvrParseLoginReply(DvrPacket(Wire("12:63"))).device.typeName, "Unknown device type.");
    EXPECT_EQ(DvrParseLoginReply(DvrPacket(Wire("8:0100"))).refusalReason, 0);
}

TEST(DeviceInfoItems, FixedItemsCopyTheSmallerSizeAndOthersKeepTheirLength)
{
    CDvrInfoStore info({.typeName = "QZIPC"});
    EXPECT_EQ(Read(info, kItemTalkFormat, 8), Wire("0:FFFF0800401F", 8));
    EXPECT_EQ(Read(info, kItemTypeName, 4), Wire("0'QZI", 4));

    info.Set(kItemAbility102, Bytes(100, 1));
    EXPECT_EQ(Read(info, kItemAbility102, 9), Wire("0:0101010101010101EE", 9));
    info.Set(kItemAbility102, Bytes{7});
    EXPECT_EQ(Read(info, kItemAbility102, 3), (Bytes{7, 0, 0}));
    info.Set(kItemDeviceName, Bytes(64, 'n'));
    EXPECT_EQ(Read(info, kItemDeviceName, 10), Wire("0'nnnnnnnnn", 10));
    info.SetNumber(kItemFlags, 1);
    info.SetNumber(kItemFlags, 4);
    EXPECT_EQ(info.Number(kItemFlags), 5u);

    Bytes buffer(2);
    EXPECT_EQ(info.Get(500, buffer), -1);
    EXPECT_EQ(info.Set(500, {}), 1);
    EXPECT_EQ(info.Get(500, buffer), 0);
    info.Set(500, Bytes(3));
    EXPECT_EQ(info.Get(500, buffer), -3);
}

TEST(DeviceInfoItems, RedivisionKeepsTheTotalAndNeverGoesBelowZero)
{
    CDvrInfoStore info({.channelCount = 8});
    info.Set(kItemChannelDivision, Wire("0:03 7:80"));
    EXPECT_EQ(std::pair(info.ChannelCount(), info.ListedExtraChannels()), std::pair(5, 3));
    EXPECT_EQ(info.Set(kItemChannelDivision, Wire("0:FF01")), -1);
    EXPECT_EQ(info.ChannelCount(), 5);
    info.Set(kItemChannelDivision, Wire("0:01 27:02"));
    EXPECT_EQ(std::pair(info.ChannelCount(), info.ListedExtraChannels()), std::pair(5, 1));
}

TEST(DeviceAbilities, AnExtendedLoginAnswerFillsItsItems)
{
    const Bytes group = Item(100, Wire("0:02", 24)) + Item(103, Bytes(5, 1)) + Item(144, {1}) + Item(900, {9});
    CDvrInfoStore info({.type = 20, .channelCount = 4});
    info.Apply(ReadLoginAbilities(
        DvrPacket(WithBody("2:01", Item(11, Wire("4:050607", 16)) + Item(17, Wire("0'SN1", 48)) + Item(1, Word(31)) +
                                       Item(0x8000001E, group) + Item(3001, Bytes(40, 't')) + Item(901, {8}) +
                                       Word(902) + Word(100) + Bytes(99)))));

    EXPECT_EQ(Read(info, kItemSerial, 4), Wire("0'SN1", 4));
    EXPECT_THAT((std::array{info.Record().countA, info.Record().countB, int(info.Number(kItemCountC)), info.Type(),
                            info.LiveChannelCount()}),
                ElementsAre(5, 6, 7, 31, 6));
    EXPECT_EQ(info.Number(kItemHasAbility103), 0u) << "its length is wrong";
    EXPECT_EQ(Read(info, kItemLongText, 32), Bytes(31, 't') + Bytes{0});
    EXPECT_EQ(Read(info, 900, 1) + Read(info, 901, 1) + Read(info, 902, 1), (Bytes{9, 8, 0xEE}));

    info.Set(kItemExtraChannels, Wire("0:02 8:02", 24));
    EXPECT_EQ(std::pair(info.LiveChannelCount(), info.RecordedChannelCount()), std::pair(4, 6));
}

TEST(DeviceAbilities, TheAbilityBlockIsStoredByItsTable)
{
    Bytes nested = Item(45, Word(6)) + Item(279, Bytes(1540, 3));
    for (uint8_t i = 1; i <= 33; ++i)
        nested = nested + Item(46, Bytes(260, i));
    const Bytes body = Item(119, Bytes(72, 1)) + Item(113, Bytes(15, 1)) + Item(124, {5}) + Item(104, Wire("3:02")) +
                       Item(105, Bytes(8, 2)) + Item(0x8000006D, nested);
    EXPECT_TRUE(ReadQueriedAbilities(26, DvrPacket(WithBody("", body))).empty()) << "without its flag the body is text";

    CDvrInfoStore info({});
    info.Apply(ReadQueriedAbilities(26, DvrPacket(WithBody("2:01", body))));
    for (const auto& [item, value] :
         std::map<int, uint32_t>{{38, 1}, {63, 1}, {49, 0}, {72, 1}, {73, 5}, {74, 1}, {41, 1}, {36, 6}})
        EXPECT_EQ(info.Number(item), value) << item;
    EXPECT_EQ(Read(info, 105, 8), Bytes(8, 2));
    const Bytes list = Read(info, kItemNestedList, 8324);
    EXPECT_THAT((Bytes{list[0], list[4], list[8323]}), ElementsAre(32, 1, 32));
    EXPECT_EQ(Read(info, kItemNestedList, 49284), Word(1) + Bytes(1540, 3) + Bytes(31 * 1540));
}

TEST(DeviceAbilities, ADeviceCannotNameTheItemsThatSteerTheLibrary)
{
    Bytes items;
    for (uint32_t type : {0, 6, 16, 17, 18, 19, 20, 21})
        items = items + Item(type, Bytes(36, 1));
    const Bytes body = items + Item(0x8000001E, items) + Item(0x8000006D, items);
    for (const InfoUpdates& updates :
         {ReadLoginAbilities(DvrPacket(WithBody("", body))), ReadLoginAbilities(DvrPacket(WithBody("2:01", body))),
          ReadQueriedAbilities(26, DvrPacket(WithBody("2:01", body)))})
        for (const InfoUpdate& update : updates)
            EXPECT_THAT(update.item, testing::Not(testing::AnyOf(0, 6, 16, 17, 18, 19, 20, 21)));
}

TEST(DeviceTexts, AreSplitAndTrimmed)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a::b", {"a", "", "b"}}, {"a:", {"a", ""}}, {" x :\ty\r\n", {"x", "y"}}, {"", {}}};
    CStrParse parser;
    for (const auto& [text, items] : cases) {
        EXPECT_EQ(parser.Parse(text), !text.empty());
        EXPECT_EQ(parser.Items(), items);
    }
    parser.Parse("a:b:c");
    EXPECT_EQ(parser.GetItem(1), "b");
    EXPECT_EQ(parser.GetItem(), "c");
    EXPECT_EQ(parser.GetItem(), "");

    TextAbilities expected{3};
    expected[4] = 1;
    expected[15] = 18;
    EXPECT_EQ(
        ParseTextAbilities("FTP::Record,Snap&&snap::quality,FREQUENCE,&&VideoCover::MutiCover&&&&NTP::AdjustSysTime"),
        expected);
}

} // namespace
} // namespace GX_LIB
