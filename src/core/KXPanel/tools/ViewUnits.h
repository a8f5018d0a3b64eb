#pragma once

#include "KXMedia/KXGeometry.h"

// The page counts this many units across and down a cell, whatever its size.
inline constexpr int kViewUnits = 8192;

// Converts between the page's units and a cell's pixels. Both ways truncate, so a value may come back a little smaller.
struct ViewUnits {
    KXSize client;
    // Where unit 0 lies, in pixels.
    KXPoint origin;

    ViewUnits WithoutOrigin() const { return {client, {}}; }

    KXPoint ToClientPoint(KXPoint units) const;
    // Unlike a point, a rectangle may reach beyond the cell.
    KXRect ToClientRect(const KXRect& units) const;
    // These give 0 to kViewUnits. A point read back for the page is logged with the cell's height; UnitsOf is the
    // same conversion without the log.
    KXPoint ToHostPoint(KXPoint pixels) const;
    KXPoint UnitsOf(KXPoint pixels) const;
    KXRect ToHostRect(const KXRect& pixels) const;
};
