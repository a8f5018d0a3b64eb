#include "KXPanel/captures/SideLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr double kFaceAspect = 0.875;
constexpr double kLeastAspect = 0.001;
constexpr int kColumnGap = 10;
constexpr int kPlateFrame = 2;
constexpr int kComparisonMargin = 10;

struct Span {
    int start = 0;
    int end = 0;
};

// The page gives the aspect, so a length need not fit an int.
int ToPixels(double length)
{
    constexpr double kBeyondAnyScreen = 1 << 20;
    return length > 0 ? int(std::min(length, kBeyondAnyScreen)) : 0;
}

double AspectOf(const SmartSnapStyle& style)
{
    return style.aspect > kLeastAspect ? style.aspect : kFaceAspect;
}

int CaptionHeight(const SmartSnapStyle& style)
{
    return kCaptionLine * (style.HasLargeCaption() ? 3 : style.HasTwoCaptionLines() ? 2 : 1);
}

int TileWidth(const SmartSnapStyle& style, int height)
{
    return ToPixels((height - CaptionHeight(style)) * AspectOf(style));
}

int TileHeight(const SmartSnapStyle& style, int width)
{
    return ToPixels(width / AspectOf(style) + CaptionHeight(style));
}

int ComparisonPictureWidth(int rowWidth)
{
    return ToPixels(2 * rowWidth / 5.5);
}

int ComparisonRowHeight(int rowWidth)
{
    return kCaptionLine + ToPixels(ComparisonPictureWidth(rowWidth) / kFaceAspect);
}

// With at least a pixel between each two.
int FitCount(int count, int length, int room)
{
    return std::max(0, std::min(count, (room + 1) / (length + 1)));
}

// One item is centred. Several reach from edge to edge, and the last takes what the even gaps leave over.
std::vector<Span> Spread(int count, int length, int room)
{
    count = length > 0 ? FitCount(count, length, room) : 0;
    if (count == 0)
        return {};
    if (count == 1)
        return {{(room - length) / 2, (room - length) / 2 + length}};

    const int leftover = room - count * length;
    const int gap = leftover / (count - 1);
    const int longer = leftover - count * gap;
    std::vector<Span> spans;
    for (int index = 0, start = 0; index < count; ++index, start = spans.back().end + gap)
        spans.push_back({start, start + length + (index < longer ? 1 : 0)});
    spans.back().end = room;
    return spans;
}

} // namespace

bool SmartSnapStyle::HasTwoCaptionLines() const
{
    return Labels().IsMultiRow() || captionRows == 2;
}

const CaptureLabels& SmartSnapStyle::Labels() const
{
    static const CaptureLabels none;
    return labels ? *labels : none;
}

int CalcSmartSnapCount(const SmartSnapStyle& style, int size, int count, KXSize screen)
{
    if (style.mode == kSnapRow)
        return std::max(1, FitCount(count, TileWidth(style, size), screen.width));
    const int columns = std::max(1, style.columns);
    return std::max(1, FitCount(count, TileHeight(style, (size - columns + 1) / columns), screen.height));
}

int CalcSmartSnapTiles(const SmartSnapStyle& style, int size, int count, KXSize screen)
{
    const int64_t found = CalcSmartSnapCount(style, size, count, screen);
    const int64_t columns = style.mode == kSnapRow ? 1 : std::max(1, style.columns);
    return int(std::min<int64_t>(found * columns, INT_MAX));
}

std::vector<KXRect> PlaceSnapTiles(const SmartSnapStyle& style, int count, KXSize panel)
{
    std::vector<KXRect> tiles;
    if (style.mode == kSnapRow) {
        for (const Span span : Spread(count, TileWidth(style, panel.height), panel.width))
            tiles.push_back({span.start, 0, span.end, panel.height});
        return tiles;
    }

    const int columns = std::max(1, style.columns);
    const int width = (panel.width + kColumnGap) / columns - kColumnGap;
    if (width <= 0)
        return tiles;
    for (const Span row : Spread(count / columns, TileHeight(style, width), panel.height)) {
        for (int column = 0; column < columns; ++column) {
            const int left = column * (width + kColumnGap);
            tiles.push_back({left, row.start, left + width, row.end});
        }
    }
    return tiles;
}

KXRect PlaceTilePicture(const SmartSnapStyle& style, KXSize tile)
{
    if (style.HasLargeCaption())
        return {kPlateFrame, kCaptionLine, tile.width - kPlateFrame, tile.height - 2 * kCaptionLine};
    return {0, 0, tile.width, tile.height - CaptionHeight(style)};
}

int CalcComparisonRowCount(int width, int count, int screenHeight)
{
    return std::max(1, FitCount(count, ComparisonRowHeight(width), screenHeight));
}

std::vector<KXRect> PlaceComparisonRows(int count, KXSize panel)
{
    std::vector<KXRect> rows;
    for (const Span span : Spread(count, ComparisonRowHeight(panel.width), panel.height))
        rows.push_back({0, span.start, panel.width, span.end});
    return rows;
}

ComparisonPictures PlaceComparisonPictures(KXSize row)
{
    const KXRect picture{0, 0, ComparisonPictureWidth(row.width), row.height - kCaptionLine};
    return {picture.Moved(kComparisonMargin, 0), picture.Moved(row.width - picture.right - kComparisonMargin, 0)};
}
