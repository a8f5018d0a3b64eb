/*
 * Converts between pixel rectangles and rectangles in 1/65536 of a reference's sides, so that an
 * area can be carried over to a picture of another size.
 */
#include "KXMedia/KXGeometry.h"

#include <algorithm>
#include <cstdint>

int KX_RectToRelative(KXRect& relative, const KXRect& reference, KXPoint a, KXPoint b)
{
    if (reference.IsEmpty()) {
        relative = {};
        return -1;
    }
    const auto scale = [](int value, int side) { return int(int64_t(value) * kRelativeUnits / side); };
    // The points may be any two opposite corners; min and max sort them.
    relative = {scale(std::min(a.x, b.x), reference.Width()), scale(std::min(a.y, b.y), reference.Height()),
                scale(std::max(a.x, b.x), reference.Width()), scale(std::max(a.y, b.y), reference.Height())};
    return 0;
}

int KX_RectFromRelative(KXRect& rect, const KXRect& reference, const KXRect& relative)
{
    if (reference.IsEmpty()) {
        rect = {};
        return -1;
    }
    // Rounds down: 1 of 3 pixels is 21845 units, and 21845 * 3 >> 16 gives 0, not 1.
    const auto scale = [](int value, int side) { return int((int64_t(value) * side) >> 16); };
    rect = {scale(relative.left, reference.Width()), scale(relative.top, reference.Height()),
            scale(relative.right, reference.Width()), scale(relative.bottom, reference.Height())};
    return 0;
}
