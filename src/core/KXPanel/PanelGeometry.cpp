/*
 * Computes positions from sizes alone, in whole pixels and without any state, so the functions can
 * be called in any order.
 */
#include "KXPanel/PanelGeometry.h"

#include <cstdint>

KXPoint KX_ScalePoint(KXPoint point, KXSize from, KXSize to)
{
    if (from.IsEmpty())
        return point;
    // The product is taken in 64 bits, so that large coordinates do not overflow before the
    // division.
    return {int(int64_t(point.x) * to.width / from.width), int(int64_t(point.y) * to.height / from.height)};
}

KXRect FitAspect(KXSize picture, KXSize area)
{
    const double aspect = double(picture.width) / picture.height;
    const int width = int(area.height * aspect);
    const int height = int(area.width / aspect);
    // A 1920x1080 picture in an 800x600 area gets a height of 450, below 600, so it is centred
    // vertically: top is 75 and the result {0, 75, 800, 525}.
    if (aspect <= 1 ? width >= area.width : height < area.height) {
        const int top = (area.height - height) / 2;
        return {0, top, area.width, area.height - top};
    }
    const int left = (area.width - width) / 2;
    return {left, 0, area.width - left, area.height};
}

KXRect GetHoverBarRect(const KXRect& cell, KXSize bar, int parentWidth, int gap)
{
    int left = cell.left + (cell.Width() - bar.width) / 2;
    // A bar of 160 over a cell from 0 to 100 would start at -30 and is moved to 0.
    if (cell.Width() < bar.width) {
        if (left < 0)
            left = 0;
        else if (left + bar.width > parentWidth)
            left = parentWidth - bar.width;
    }
    return KXRect::FromSize(bar).Moved(left, cell.top - gap);
}

SideLayout PlaceSidePanels(SidePlacement placement, KXSize area, int smartSnapThickness, int faceThickness)
{
    SideLayout layout{area};
    KXSize& video = layout.video;
    if (placement == SidePlacement::RightStrip) {
        video.width -= smartSnapThickness;
        layout.smartSnap = {video.width + 1, 0, area.width + 1, area.height};
    } else if (placement == SidePlacement::BottomStripAndColumn) {
        video = {area.width - faceThickness, area.height - smartSnapThickness};
        layout.faceComparison = {video.width + 1, 0, area.width, area.height};
        layout.smartSnap = {0, video.height + 1, video.width, area.height + 1};
    }
    return layout;
}
