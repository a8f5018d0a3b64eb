#include "KXPanel/tools/ViewUnits.h"

#include "kxbase/KXLog.h"

#include <algorithm>
#include <cstdint>

namespace {

// Far outside any cell, yet near enough for the tools' arithmetic not to overflow.
constexpr int kFarthestUnit = 32 * kViewUnits;

int ToPixels(int units, int side)
{
    return int(int64_t(std::clamp(units, -kFarthestUnit, kFarthestUnit)) * side / kViewUnits);
}

int ToUnits(int pixels, int side)
{
    return side > 0 ? int(std::clamp<int64_t>(int64_t(pixels) * kViewUnits / side, 0, kViewUnits)) : 0;
}

} // namespace

KXPoint ViewUnits::ToClientPoint(KXPoint units) const
{
    return {ToPixels(std::min(units.x, kViewUnits), client.width) + origin.x,
            ToPixels(std::min(units.y, kViewUnits), client.height) + origin.y};
}

KXRect ViewUnits::ToClientRect(const KXRect& units) const
{
    const KXSize size = client.IsEmpty() ? KXSize{kViewUnits, kViewUnits} : client;
    const KXRect rect{ToPixels(units.left, size.width), ToPixels(units.top, size.height),
                      ToPixels(units.right, size.width), ToPixels(units.bottom, size.height)};
    return rect.Moved(origin.x, origin.y);
}

KXPoint ViewUnits::ToHostPoint(KXPoint pixels) const
{
    KX_Log("CalOSDPointCalOSDPointCalOSDPoint height %d", client.height);
    return UnitsOf(pixels);
}

KXPoint ViewUnits::UnitsOf(KXPoint pixels) const
{
    return {ToUnits(pixels.x - origin.x, client.width), ToUnits(pixels.y - origin.y, client.height)};
}

KXRect ViewUnits::ToHostRect(const KXRect& pixels) const
{
    const KXPoint first = UnitsOf({pixels.left, pixels.top});
    const KXPoint second = UnitsOf({pixels.right, pixels.bottom});
    return {first.x, first.y, second.x, second.y};
}
