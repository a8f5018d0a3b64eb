/*
 * Reads boxes, rules and links out of a smart packet's payload and turns them into polylines in
 * window pixels. Parsing takes two passes: the sections fill the lists of shapes while links are
 * merely collected, then the links turn the shapes that they name red. Shapes keep the packet's
 * own units until they are traced, so they can be traced again for another placement without
 * parsing anew.
 */
#include "KXShow/SmartShapes.h"

#include "KXMedia/KXSmartObject.h"
#include "kxbase/KXLog.h"

#include <algorithm>

namespace {

// Every rule begins with its id and its points. A polygon has room for ten, followed by the number in use.
struct RuleFormat {
    int section;
    size_t stride;
    size_t points;
    int linkKind; // by which a link names it
};

constexpr size_t kLine = 2;
constexpr size_t kArea = 4;
constexpr size_t kPolygon = 10;
// A link's kind is read from one unsigned byte, so it can never equal this.
constexpr int kNeverLinked = -1;

// A row's index is also the index of its list in SmartShapes::rules, so moving a row changes what
// is drawn over what.
constexpr std::array<RuleFormat, SmartShapes::kRuleKinds> kRuleFormats{{
    {2, 16, kLine, 1},
    {3, 24, kArea, 2},
    {4, 48, kPolygon, 3},
    {5, 48, kPolygon, 4},
    {6, 48, kPolygon, 5},
    {7, 50, kPolygon, 6},
    {8, 50, kPolygon, 7},
    {10, 52, kPolygon, 9},
    {11, 52, kPolygon, 10},
    {12, 52, kPolygon, 11},
    {9, 52, kPolygon, 8},
    {27, 52, kPolygon, kNeverLinked},
    {26, 52, kPolygon, kNeverLinked},
    {30, 52, kPolygon, kNeverLinked},
    {33, 16, kLine, kNeverLinked},
}};

constexpr int kObjectsSection = 1;
constexpr int kPointSection = 22;
constexpr int kNinePointSection = 27;
constexpr size_t kPointStride = 32;

enum ObjectGroup { kRectGroup = 1, kLinkGroup = 2 };
constexpr size_t kGroupStride = 12;
constexpr size_t kRectStride = 16;
constexpr size_t kLinkStride = 8;

// Far beyond any screen, and still cheap for GDI to clip.
constexpr int64_t kFarthestPixel = 1 << 17;

// An object has set off a rule.
struct Link {
    int rectId = 0;
    int ruleKind = 0;
    int ruleId = 0;
};

// Among items that share an id this gives the one that was read first, since a multimap keeps
// equal keys in the order of insertion. Null when the id is absent.
template <class Item>
Item* FindById(std::multimap<int, Item>& list, int id)
{
    const auto first = list.lower_bound(id);
    return first != list.end() && first->first == id ? &first->second : nullptr;
}

class ShapeParser {
public:
    ShapeParser(ByteSpan payload, SmartShapes& shapes) : m_payload(payload), m_unread(payload.size()), m_shapes(shapes)
    {
    }

    void ParseSections(const std::vector<SmartSection>& sections)
    {
        for (const SmartSection& section : sections)
            ParseSection(section);
        // A link may be read before the rule or box that it names, so links wait until the
        // sections are all in.
        for (const Link& link : m_links)
            ApplyLink(link);
    }

private:
    // Honest items never overlap. Reading no more than the payload holds keeps a small packet, whose tables name the
    // same bytes again and again, from growing into billions of shapes.
    template <class Read>
    void ForEachItem(uint32_t offset, size_t count, size_t stride, Read read)
    {
        ByteReader in(m_payload);
        in.Seek(offset);
        // The budget is shared by the whole parse: with 1000 bytes of payload, no more than 62
        // items of 16 bytes are read, however many tables ask for them.
        for (; count > 0 && stride <= std::min(in.Remaining(), m_unread); --count) {
            // Charged before the read, because reading a group comes back into this function for
            // the group's items, which must find the group's own bytes spent.
            m_unread -= stride;
            read(in.Sub(stride));
        }
    }

    void ParseSection(const SmartSection& section)
    {
        if (section.type == kObjectsSection)
            ForEachItem(section.offset, section.itemCount, kGroupStride, [&](ByteReader in) { ReadGroup(in); });
        if (section.type == kPointSection && section.itemCount > 0) {
            ForEachItem(section.offset, 1, kPointStride, [&](ByteReader in) {
                m_shapes.point = KXPoint{in.Skip(4).U16(), in.U16()};
            });
        }
        for (size_t kind = 0; kind < kRuleFormats.size(); ++kind) {
            if (const RuleFormat& format = kRuleFormats[kind]; format.section == section.type)
                ForEachItem(section.offset, section.itemCount, format.stride,
                            [&](ByteReader in) { ReadRule(in, kind); });
        }
    }

    void ReadGroup(ByteReader in)
    {
        const int group = in.U16();
        const size_t count = in.U16();
        const uint32_t offset = in.Skip(4).U32();
        if (group == kRectGroup)
            ForEachItem(offset, count, kRectStride, [&](ByteReader item) { ReadRect(item); });
        if (group == kLinkGroup) {
            ForEachItem(offset, count, kLinkStride, [&](ByteReader item) {
                m_links.push_back({item.U16(), item.U8(), item.U8()});
            });
        }
    }

    void ReadRect(ByteReader in)
    {
        const int id = in.U16();
        SmartRectItem item{.cornersOnly = in.U16() == 1, .rect = {in.U16(), in.U16(), in.U16(), in.U16()}};
        const bool alarm = in.U8() == 1;
        // The second flag counts only beside an alarm. Alarm 1 with flag 1 stays green, alarm 1
        // with flag 0 is red, and a box of corners without an alarm is red too.
        item.staysGreen = alarm && in.U8() == 1;
        if ((alarm || item.cornersOnly) && !item.staysGreen)
            item.colour = ShapeColour::Red;
        m_shapes.rects.emplace(id, item);
    }

    void ReadRule(ByteReader in, size_t kind)
    {
        const RuleFormat& format = kRuleFormats[kind];
        const int id = in.U8();
        SmartPolyItem item;
        // All ten places of a polygon are read even if fewer are in use, because the number in use
        // follows them, at byte 41: 1 for the id and 10 * 4 for the points.
        while (item.points.size() < format.points)
            item.points.push_back({in.U16(), in.U16()});
        if (format.points == kPolygon) {
            const size_t used = in.U8();
            if (format.section == kNinePointSection && used >= kPolygon)
                KX_Log("===============> error <================= : num = %d", int(used));
            item.points.resize(std::min(used, kPolygon));
        }
        m_shapes.rules[kind].emplace(id, std::move(item));
    }

    void ApplyLink(const Link& link)
    {
        if (SmartRectItem* rect = FindById(m_shapes.rects, link.rectId); rect && !rect->staysGreen)
            rect->colour = ShapeColour::Red;
        for (size_t kind = 0; kind < kRuleFormats.size(); ++kind) {
            if (kRuleFormats[kind].linkKind == link.ruleKind)
                RaiseRule(kind, link.ruleId);
        }
    }

    // Lines of one id are the pieces of one rule. Of the other kinds only the first counts.
    void RaiseRule(size_t kind, int id)
    {
        auto [rule, end] = m_shapes.rules[kind].equal_range(id);
        // The pieces of a rule turn red together, so a red first piece means that an earlier link
        // has done the work.
        for (; rule != end && rule->second.colour != ShapeColour::Red; ++rule) {
            rule->second.colour = ShapeColour::Red;
            if (kRuleFormats[kind].points != kLine)
                break;
        }
    }

    const ByteSpan m_payload;
    size_t m_unread;
    SmartShapes& m_shapes;
    std::vector<Link> m_links;
};

// Works in 64 bits and clamps before the result is narrowed to int. With 8192 units over a width
// of 640 that starts at 100, 4096 becomes 100 + 4096 * 640 / 8192 = 420. Neither side of `space`
// may be zero.
KXPoint ToWindow(KXPoint point, KXSize space, const KXRect& placement)
{
    const auto along = [](int64_t value, int units, int start, int length) {
        return int(std::clamp(start + value * length / units, -kFarthestPixel, kFarthestPixel));
    };
    return {along(point.x, space.width, placement.left, placement.Width()),
            along(point.y, space.height, placement.top, placement.Height())};
}

void TraceRect(std::vector<Stroke>& strokes, const SmartRectItem& item, KXSize space, const KXRect& placement)
{
    const auto [x1, y1] = ToWindow({item.rect.left, item.rect.top}, space, placement);
    const auto [x2, y2] = ToWindow({item.rect.right, item.rect.bottom}, space, placement);
    if (!item.cornersOnly)
        return strokes.push_back({item.colour, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}});

    // The middle third of each side stays open.
    const int dx = (x2 - x1) / 3;
    const int dy = (y2 - y1) / 3;
    // With x from 0 to 90, dx is 30: the top side is drawn from 0 to 30 and from 60 to 90. Each
    // stroke bends round one corner.
    strokes.push_back({item.colour, {{x1, y1 + dy}, {x1, y1}, {x1 + dx, y1}}});
    strokes.push_back({item.colour, {{x1 + 2 * dx, y1}, {x2, y1}, {x2, y1 + dy}}});
    strokes.push_back({item.colour, {{x2, y1 + 2 * dy}, {x2, y2}, {x2 - dx, y2}}});
    strokes.push_back({item.colour, {{x2 - 2 * dx, y2}, {x1, y2}, {x1, y2 - dy}}});
}

void TraceRule(std::vector<Stroke>& strokes, const SmartPolyItem& item, const KXRect& placement)
{
    if (item.points.size() < kLine)
        return;
    Stroke& stroke = strokes.emplace_back(Stroke{.colour = item.colour});
    for (const KXPoint point : item.points)
        stroke.points.push_back(ToWindow(point, {kSmartScale, kSmartScale}, placement));
    // A stroke is not closed by itself, so a polygon returns to its first point: four points
    // become five. Two points stay a plain line.
    if (stroke.points.size() > kLine)
        stroke.points.push_back(stroke.points.front());
}

} // namespace

std::optional<SmartShapes> ParseSmartShapes(const CPacket& packet)
{
    if (!packet.IsSmartFrame())
        return std::nullopt;
    SmartShapes shapes{.rectSpace = {packet.GetWidth(), packet.GetHeight()}};
    if (const std::optional<SmartContainer> container = KX_ReadSmartContainer(&packet))
        ShapeParser(container->bytes, shapes).ParseSections(container->sections);
    return shapes;
}

std::vector<Stroke> TraceSmartShapes(const SmartShapes& shapes, const KXRect& placement)
{
    std::vector<Stroke> strokes;
    // Boxes are scaled by dividing by this size, so without one they are skipped. Rules have a
    // scale of their own and are still traced.
    if (!shapes.rectSpace.IsEmpty()) {
        for (const auto& [id, item] : shapes.rects)
            TraceRect(strokes, item, shapes.rectSpace, placement);
    }
    for (const auto& list : shapes.rules) {
        for (const auto& [id, item] : list)
            TraceRule(strokes, item, placement);
    }
    return strokes;
}
