#include "KXShow/SmartShapes.h"
#include "support/Geometry.h"
#include "support/SmartPackets.h"

#include <gmock/gmock.h>

using namespace test::smart;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr auto kRed = ShapeColour::Red, kGreen = ShapeColour::Green, kBlue = ShapeColour::Blue;

// A pixel for each unit.
constexpr KXRect kUnscaled{0, 0, 8192, 8192};

std::vector<Stroke> Trace(const KXPtr<CPacket>& packet, KXRect placement = kUnscaled)
{
    return TraceSmartShapes(ParseSmartShapes(*packet).value(), placement);
}

std::vector<ShapeColour> Colours(const std::vector<Section>& sections)
{
    std::vector<ShapeColour> colours;
    for (const Stroke& stroke : Trace(Packet(sections, 100, 100)))
        colours.push_back(stroke.colour);
    return colours;
}

} // namespace

TEST(SmartShapes, EveryKindOfRuleIsDrawnInTheOrderOfItsIdsAndOnlyItsOwnLinkRaisesIt)
{
    struct Kind {
        int section;
        size_t size;
        int link;
    };
    const Kind kinds[] = {{2, 16, 1},   {3, 24, 2},   {4, 48, 3},   {5, 48, 4},   {6, 48, 5},
                          {7, 50, 6},   {8, 50, 7},   {9, 52, 8},   {10, 52, 9},  {11, 52, 10},
                          {12, 52, 11}, {26, 52, -1}, {27, 52, -1}, {30, 52, -1}, {33, 16, -1}};
    for (const Kind kind : kinds) {
        const auto rule = [&](int id) {
            const std::vector<int> corners{id, 20, 300, 400, 5000, 6000, 70, 8192};
            return kind.size >= 48 ? Polygon(id, corners, kind.size) : Rule(id, corners, kind.size);
        };
        const auto points = [&](int id) {
            return kind.size == 16 ? std::vector<KXPoint>{{id, 20}, {300, 400}}
                                   : std::vector<KXPoint>{{id, 20}, {300, 400}, {5000, 6000}, {70, 8192}, {id, 20}};
        };
        for (int link = 0; link <= 15; ++link) {
            EXPECT_THAT(Trace(Packet({Targets({}, {Link(1, link, 9)}), Section(kind.section, {rule(9), rule(4)})})),
                        ElementsAre(Stroke{kBlue, points(4)}, Stroke{link == kind.link ? kRed : kBlue, points(9)}))
                << "section " << kind.section << ", link " << link;
        }
    }
}

TEST(SmartShapes, ALinkRaisesAllLinesOfAnIdButOnlyTheFirstArea)
{
    const std::string line = Rule(5, {0, 0, 9, 9}, 16), area = Rule(5, {0, 0, 9, 0, 9, 9, 0, 9}, 24);
    EXPECT_THAT(Colours({Section(3, {area, area}), Section(2, {line, line}),
                         Targets({}, {Link(0, 1, 5), Link(0, 2, 5), Link(0, 2, 5)})}),
                ElementsAre(kRed, kRed, kRed, kBlue));
}

TEST(SmartShapes, ATargetsColourFollowsItsTypeItsAlarmAndItsLinks)
{
    struct Case {
        int type;
        int alarmKind;
        bool linked;
        ShapeColour colour;
    };
    const Case cases[] = {{0, -1, false, kGreen}, {1, -1, false, kRed}, {1, 1, false, kGreen}, {0, 0, false, kRed},
                          {0, 2, false, kRed},    {0, -1, true, kRed},  {0, 1, true, kGreen}};
    for (const Case& each : cases) {
        const Section section =
            Targets({Target(300, each.type, {1, 1, 9, 9}, each.alarmKind)}, {Link(each.linked ? 300 : 44, 0, 0)});
        EXPECT_EQ(Colours({section}).at(0), each.colour) << each.type << " " << each.alarmKind << " " << each.linked;
    }
}

TEST(SmartShapes, TargetsAreScaledFromThePacketsOwnSizeAndRulesFrom8192)
{
    const std::vector<Section> sections{Targets({Target(2, 1, {0, 0, 45, 30}), Target(1, 0, {10, 20, 50, 40})}),
                                        Section(2, {Rule(1, {0, 4096, 8192, 2048}, 16)})};
    const KXRect placement{-100, 10, 300, 210};
    const Stroke line{kBlue, {{-100, 110}, {300, 60}}};
    EXPECT_THAT(Trace(Packet(sections, 200, 100), placement),
                ElementsAre(Stroke{kGreen, {{-80, 50}, {0, 50}, {0, 90}, {-80, 90}, {-80, 50}}},
                            Stroke{kRed, {{-100, 30}, {-100, 10}, {-70, 10}}},
                            Stroke{kRed, {{-40, 10}, {-10, 10}, {-10, 30}}},
                            Stroke{kRed, {{-10, 50}, {-10, 70}, {-40, 70}}},
                            Stroke{kRed, {{-70, 70}, {-100, 70}, {-100, 50}}}, line));
    EXPECT_THAT(Trace(Packet(sections, 200, 0), placement), ElementsAre(line));
}

TEST(SmartShapes, APolygonHasAtMostTenCornersAndNeedsTwo)
{
    const std::vector<int> corners(20, 7);
    EXPECT_EQ(Trace(Packet({Section(4, {Polygon(1, corners, 48, 12)})})).at(0).points.size(), 11u);
    EXPECT_THAT(Trace(Packet({Section(4, {Polygon(1, corners, 48, 0), Polygon(2, corners, 48, 1)})})), IsEmpty());
}

TEST(SmartShapes, ReadsNoMoreThanThePayloadHolds)
{
    const std::string line = Rule(1, {1, 2, 3, 4}, 16);
    const std::string payload = Payload({Section(2, {line, line})});
    EXPECT_EQ(Trace(PacketOf(payload.substr(0, payload.size() - 1))).size(), 1u);
    EXPECT_THAT(Trace(PacketOf("short")), IsEmpty());

    // A thousand sections, each of which claims the whole packet for its lines.
    std::string greedy = Number(0xFFFFFFFF, 4) + Number(1000, 4);
    for (int section = 0; section < 1000; ++section)
        greedy += Number(2, 2) + Number(0xFFFF, 2) + Number(0, 8);
    EXPECT_LE(Trace(PacketOf(greedy)).size(), greedy.size() / 16);
}
