#include "ZUTANetSDK/DVRPacket.h"
#include "ZUTANetSDK/DVRProtocol.h"

#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;

// Zeros, but for the texts at their offsets.
DVRBytes Sparse(size_t size, std::initializer_list<std::pair<size_t, std::string>> fields)
{
    DVRBytes bytes(size);
    for (const auto& [offset, text] : fields)
        std::copy(text.begin(), text.end(), bytes.begin() + ptrdiff_t(offset));
    return bytes;
}

DVRMessage AsMessage(const DVRBytes& bytes)
{
    ByteReader in(bytes);
    return DVRMessage::Take(in).value();
}

TEST(DvrProtocol, LoginsCarryTheCustomIdInWholeGroups)
{
    const std::string start = "\x0A\0\x01\x50"s;
    const std::string twenty = "aaaaabbbbbcccccddddd";
    EXPECT_EQ(
        MakeDvrLogin("me", "pw", "C0000xy"),
        Sparse(38,
               {{0, start + "\x06"}, {8, "\xFF"}, {9, "C0000"}, {24, "\x04\x01"}, {30, "\xA1\xAA"}, {32, "me&&pw"}}));
    EXPECT_EQ(MakeDvrLogin("me", "pw", twenty + "eee"),
              Sparse(39, {{0, start + "\x07"}, {8, "\xFF"}, {9, twenty}, {30, "\xA1\xAA"}, {32, "me&&pw"}}));
    EXPECT_EQ(
        MakeDvrLogin("me", "pw", twenty + "eeeee"),
        Sparse(44,
               {{0, start + "\x0C"}, {8, "\xFF"}, {9, twenty}, {29, "\x01\xA1\xAA"}, {32, "me&&pw"}, {39, "eeeee"}}));
}

TEST(DvrProtocol, RequestsEqualHandWrittenBytes)
{
    EXPECT_EQ(MakeDvrBind(0x04030201, 2), Sparse(32, {{0, "\xF1"}, {8, "\x01\x02\x03\x04\x01\x03"}}));
    EXPECT_EQ(MakeDvrQuery(26), Sparse(32, {{0, "\xA4\0\x01"s}, {8, "\x1A"}}));
    EXPECT_EQ(MakeDvrSmartSubscription(),
              Sparse(104, {{0, "\x01"}, {4, "\x48"}, {32, "\xDF\x02"}, {36, "\x40"}, {40, "\xFF\xFF"}, {72, "\x01"}}));
    const DVRBytes alarms = MakeDvrAlarmSubscriptions();
    ASSERT_EQ(alarms.size(), 24u * 32);
    EXPECT_EQ(DVRBytes(alarms.end() - 32, alarms.end()), Sparse(32, {{0, "\x68"}, {8, "\x02"}, {12, "\xB6"}}));
}

TEST(DvrProtocol, ChannelRequestsGrowWithTheDevice)
{
    DVRBytes message;
    DVRChannelRequest small(2, 2);
    small.Open(0, 4, message);
    small.Open(3, 4, message);
    EXPECT_EQ(
        message,
        Sparse(48, {{0, "\x11"}, {4, "\x10"}, {8, "\x01"}, {11, "\x01"}, {26, "\x03"}, {32, "\x04"}, {35, "\x04"}}));
    EXPECT_EQ(small.Open(4, 4, message), -11);

    DVRChannelRequest(40, 0).Open(33, 4, message);
    EXPECT_EQ(message, Sparse(312, {{0, "\x11\x01"},
                                    {4, "\x18\x01"},
                                    {48, "\x01"},
                                    {53, "\x01"},
                                    {56, std::string(40, 2)},
                                    {56 + 33, "\x01"},
                                    {120, std::string(40, 4)}}));
    EXPECT_EQ(DVRChannelRequest(64, 1).Open(0, 4, message), -1);
}

TEST(DvrProtocol, ReadsRepliesAndAlarms)
{
    EXPECT_EQ(DVRLoginReply::Parse(AsMessage(Sparse(32, {{8, "\x01\x03"}}))).error, -31);

    IDVRCapbility capabilities;
    capabilities.Read(
        Sparse(48, {{0, "\x1E\0\0\x80\x20"s}, {8, "\x64\0\0\0\x18"s}, {16, "\x09"}, {44, "\xFF\xFF\xFF\xFF"}}));
    EXPECT_EQ(capabilities.DigitalCount(), 9);

    const auto mask = ParseDvrAlarm(AsMessage(Sparse(36, {{4, "\x04"}, {12, "\x02"}, {32, "\x05"}})));
    ASSERT_EQ(mask.size(), 32u);
    EXPECT_EQ(mask[1], (DVRAlarmRecord{1, 0x2102, 0, 0}));
    EXPECT_EQ(mask[2], (DVRAlarmRecord{2, 0x2102, 1, 0}));
    EXPECT_THAT(ParseDvrAlarm(AsMessage(Sparse(70, {{4, "\x26"}, {12, "\xBA"}, {33, "\x07\x08"}}))),
                testing::ElementsAre(DVRAlarmRecord{0, 0x2131, 8, 7}));
}

TEST(DvrPacket, RebuildsAFrameCutAnywhereAndRefusesAWrappingLength)
{
    const DVRBytes frame = Sparse(27, {{2, "\x01\xE7\x05"}, {20, "hello.."}});
    IDVRPacket packet;
    EXPECT_FALSE(packet.Feed(Sparse(20, {{2, "\x01\xE7\xF0\xFF\xFF\xFF"}})));
    EXPECT_FALSE(packet.Feed(Sparse(20, {{0, "rubbish"}})));
    for (size_t cut = 1; cut < 25; ++cut) {
        ASSERT_FALSE(packet.Feed(ByteSpan(frame).first(cut)));
        const KXPtr<CPacket> whole = packet.Feed(ByteSpan(frame).subspan(cut));
        ASSERT_TRUE(whole);
        EXPECT_EQ(AsText(whole->Payload()), "hello");
    }
}

} // namespace
