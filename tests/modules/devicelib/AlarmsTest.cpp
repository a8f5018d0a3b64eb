#include "Wire.h"

#include "devicelib/protocol/Alarms.h"
#include "devicelib/protocol/ServiceRequests.h"

namespace GX_LIB {
namespace {

constexpr int kDropped = 0;

struct Case {
    std::string header;
    Bytes body;
    int type;
    Bytes block = {};
};

Bytes Text(std::string_view text)
{
    return Copy(AsBytes(text));
}

void ExpectBlocks(int mode, DvrAlarmCounts counts, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + " with " + std::to_string(c.body.size()) + " bytes");
        const Bytes packet = WithBody(c.header, c.body);
        const std::optional<DvrAlarm> alarm = DvrReadAlarm(DvrPacket(packet), mode, counts);
        const auto block = alarm ? DvrMakeAlarmBlock(alarm->kind, alarm->data) : std::nullopt;
        EXPECT_EQ(block ? block->type : kDropped, c.type);
        EXPECT_EQ(block ? block->data : Bytes(), c.block);
    }
}

TEST(Alarms, MasksBecomeFlagsAndOtherBodiesAreCopied)
{
    const Bytes odd = Noise(7, 1);
    ExpectBlocks(kListenExtended, {},
                 {{"0:69 12:01", Wire("0:01 3:80 4:FF", 8), 0x2101, Wire("0:01 31:01", 32)},
                  {"0:69 12:02", Word(5), 0x2102, Wire("0:01 2:01", 32)},
                  {"0:69 12:03", Wire("4:01", 8), 0x2103, Wire("32:01", 64)},
                  {"0:69 12:04", Wire("15:80", 16), 0x2104, Wire("127:01", 128)},
                  {"0:69 12:05", Word(2), 0x2105, Wire("1:01", 32)},
                  {"0:69 12:06", Word(3), 0x2106, {1}},
                  {"0:69 12:0C", Word(0x18000), 0x210C, Wire("15:01", 16)},
                  {"0:69 12:0D", Word(2), 0x211E, {0}},
                  {"0:69 12:9E", Word(1), 0x210F, Wire("0:01", 32)},
                  {"0:69 12:AC", Word(1), 0x211D, Wire("0:01", 32)},
                  {"0:69 12:AE", Word(1), 0x211F, Wire("0:01", 32)},
                  {"0:69 12:FD", Word(1), 0x3003, Wire("0:01", 16)},
                  {"0:69 12:FF", Word(0), 0x3001, Bytes(16)},
                  {"0:69 12:C0", odd, 0x2137, Bytes(32)},
                  {"0:69 12:A1", odd, 0x2112, odd},
                  {"0:69 12:B8", odd, 0x2129, odd},
                  {"0:69 12:B9", odd, 0x2130, odd},
                  {"0:69 12:BF", odd, 0x2138, odd},
                  {"0:69 12:C3", odd, 0x2141, odd},
                  {"0:69 12:CE", odd, 0x214B, odd},
                  {"0:69 12:DB", odd, 0x2154, odd},
                  {"0:73 12:01", odd, 0x2136, odd},
                  {"0:69 12:FB", {10, 7, 9}, 0x3000, Wire("0:03 4:07 6:09", 16)},
                  {"0:69 12:FB", {8, 1, 2, 3}, 0x3000, Wire("4:01 6:02", 16)},
                  {"0:69 12:FB", {10, 7}, kDropped},
                  {"0:69 12:01", odd, kDropped},
                  {"0:69 12:09", Word(1), kDropped},
                  {"0:69 12:AD", Word(1), kDropped},
                  {"0:69 12:C4", Word(1), kDropped},
                  {"0:73 12:02", Word(1), kDropped},
                  {"0:B1 8:09", Word(1), kDropped}});
}

TEST(Alarms, ATextBecomesAtMostSixteenEntries)
{
    std::string many = "1";
    std::string manyEntries = "0:10 4:01";
    for (int i = 1; i < 20; ++i) {
        many += "&&1";
        manyEntries += i < 16 ? " " + std::to_string(4 + i * 268) + ":01" : "";
    }
    const std::string text = "0:69 12:0501";
    ExpectBlocks(kListenExtended, {},
                 {{text, Text("3::Audio-High&&4::Low"), 0x210D, Wire("0:02 4:03 8:01 272:04", 4292)},
                  {text, Text(" 300 :: AUDIO-high ") + Bytes{0, '&', '&'}, 0x210D, Wire("0:01 4:2C01 8:01", 4292)},
                  {text, Text(many), 0x210D, Wire(manyEntries, 4292)},
                  {text, Text("3&&"), kDropped},
                  {text, Text("3&&&&4"), kDropped},
                  {text, {0}, kDropped}});
}

TEST(Alarms, TheOlderStatePacketsNeedTheirWholeBody)
{
    const Bytes record = Noise(16, 2);
    ExpectBlocks(kListenPlain, {.channels = 20, .inputs = 2},
                 {{"0:B1 16:07 20:018001 24:02", {}, 0x1100, Wire("0:14 4:02 8:0101 25:01 40:01 55:01", 56)},
                  {"0:B1 8:0A 29:0180", {}, 0x1104, Wire("0:01 15:01", 16)},
                  {"0:B1 8:09", Word(77) + Word(1), 0x1103, Word(77)},
                  {"0:B1 8:08", {200, 1}, 0x1102, Word(200)},
                  {"0:B1 8:06", record, 0x1101, record},
                  {"0:B1 8:03", record + Word(1), 0x1105, record},
                  {"0:73 12:01", record, 0x2136, record},
                  {"0:B1 8:09", Bytes(3), kDropped},
                  {"0:B1 8:03", Bytes(15), kDropped},
                  {"0:B1 8:06", Bytes(17), kDropped},
                  {"0:B1 8:07", record, kDropped},
                  {"0:69 12:01", Word(1), kDropped}});
}

} // namespace
} // namespace GX_LIB
