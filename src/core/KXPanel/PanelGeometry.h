// The arithmetic of the panel and its cells.
#pragma once

#include "KXMedia/KXGeometry.h"

// Carries a point from an area of one size to an area of another; unchanged when the first is empty.
KXPoint KX_ScalePoint(KXPoint point, KXSize from, KXSize to);

// Centres a picture, which must not be empty, in an area without changing its aspect.
KXRect FitAspect(KXSize picture, KXSize area);

// Centred over the top edge of a cell, and kept inside its parent when it is wider than the cell.
KXRect GetHoverBarRect(const KXRect& cell, KXSize bar, int parentWidth, int gap);

enum class SidePlacement : int { None = -1, RightStrip = 0, BottomStripAndColumn = 1 };

// A side panel with an all-zero rectangle is hidden.
struct SideLayout {
    KXSize video;
    KXRect smartSnap;
    KXRect faceComparison;
};

// Shares an area between the video and the side panels. A panel that is absent has thickness 0.
SideLayout PlaceSidePanels(SidePlacement placement, KXSize area, int smartSnapThickness, int faceThickness);
