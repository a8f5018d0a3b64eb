// The rules and boxes that a smart packet asks to have drawn over the picture.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXMedia/KXSmartPacket.h"

#include <array>
#include <map>

enum class ShapeColour { Red, Green, Blue };

// The box around an object, in pixels of the size that the packet's header states.
struct SmartRectItem {
    ShapeColour colour = ShapeColour::Green;
    bool cornersOnly = false;
    bool staysGreen = false; // even when a link names it
    KXRect rect;
};

// A line or a polygon, in 1/8192 of the picture.
struct SmartPolyItem {
    ShapeColour colour = ShapeColour::Blue;
    std::vector<KXPoint> points;
};

// Each list is ordered by the device's ids, which need not be unique.
struct SmartShapes {
    static constexpr size_t kRuleKinds = 15;

    KXSize rectSpace;
    std::multimap<int, SmartRectItem> rects;
    // A list for each kind of rule, in drawing order.
    std::array<std::multimap<int, SmartPolyItem>, kRuleKinds> rules;
    std::optional<KXPoint> point;
};

// Nothing for a packet that is no smart frame. Items that reach beyond the payload are left out.
std::optional<SmartShapes> ParseSmartShapes(const CPacket& packet);

// A polyline in window pixels.
struct Stroke {
    ShapeColour colour = ShapeColour::Blue;
    std::vector<KXPoint> points;

    bool operator==(const Stroke&) const = default;
};

// What to draw, in order, over a picture that lies at `placement`.
std::vector<Stroke> TraceSmartShapes(const SmartShapes& shapes, const KXRect& placement);
