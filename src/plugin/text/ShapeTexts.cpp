#include "plugin/text/ShapeTexts.h"

#include "kxbase/KXText.h"
#include "plugin/text/ScanNumbers.h"

#include <algorithm>

namespace {

void Skip(std::string_view& text, size_t count)
{
    text.remove_prefix(std::min(count, text.size()));
}

// Up to its closing brace, which goes with the separator after it. Empty when there is no closing brace.
std::string_view TakeItem(std::string_view& list)
{
    const bool closed = list.find('}') != list.npos;
    const std::string_view item = KX_TakeUntil(list, '}');
    Skip(list, 1);
    return closed ? item : std::string_view();
}

template <class Item>
std::vector<Item> ParseList(std::string_view text, int count, int limit, Item (*parse)(std::string_view))
{
    std::vector<Item> items(size_t(std::clamp(count, 0, limit)));
    for (Item& item : items)
        item = parse(TakeItem(text));
    return items;
}

template <class Items, class Format>
std::string Joined(const Items& items, Format format)
{
    std::string text;
    for (const auto& item : items)
        text.append(text.empty() ? "" : ",").append(format(item));
    return text;
}

KXPoint ScanPoint(std::string_view text, std::string_view pattern)
{
    int numbers[2] = {};
    ScanNumbers(text, pattern, numbers);
    return {numbers[0], numbers[1]};
}

KXRect ParseRect(std::string_view text)
{
    int numbers[4] = {};
    ScanNumbers(text, "{%d,%d,%d,%d}", numbers);
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string FormatRect(const KXRect& rect)
{
    return KX_Format("{%d,%d,%d,%d}", rect.left, rect.top, rect.right, rect.bottom);
}

} // namespace

KXPoint ParsePoint(std::string_view text)
{
    return ScanPoint(text, "%d,%d");
}

KXPoint ParseBracedPoint(std::string_view text)
{
    return ScanPoint(text, "{%d,%d}");
}

std::string FormatPoint(KXPoint point)
{
    return KX_Format("%d,%d", point.x, point.y);
}

std::string FormatBracedPoint(KXPoint point)
{
    return KX_Format("{%d,%d}", point.x, point.y);
}

std::vector<KXPoint> ParsePointList(std::string_view text, int count, int limit)
{
    return ParseList(text, count, limit, &ParseBracedPoint);
}

std::vector<KXRect> ParseRectList(std::string_view text, int count, int limit)
{
    Skip(text, 1);
    return ParseList(text, count, limit, &ParseRect);
}

std::string FormatPointList(std::span<const KXPoint> points)
{
    return KX_Format("%d:{", int(points.size())).append(Joined(points, FormatBracedPoint)).append("}");
}

std::string FormatRectList(int count, std::span<const KXRect> rects)
{
    return KX_Format("%d:{", count).append(Joined(rects, FormatRect)).append("}");
}

MotionMask ParseMotionGrid(std::string_view text)
{
    MotionMask mask{};
    for (auto& row : mask) {
        Skip(text, 1);
        const std::string_view digits = TakeItem(text).substr(0, row.size());
        std::transform(digits.begin(), digits.end(), row.begin(), [](char digit) { return uint8_t(digit - '0'); });
    }
    return mask;
}

std::string FormatMotionGrid(const MotionMask& mask)
{
    return Joined(mask, [](const auto& row) {
        std::string text = "{";
        for (const uint8_t value : row)
            text.push_back(char('0' + value));
        return text.append("}");
    });
}
