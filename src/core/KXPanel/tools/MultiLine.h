#pragma once

#include "KXPanel/tools/Arrows.h"
#include "KXPanel/tools/Shapes.h"

#include <vector>

inline constexpr int kMaxLinePoints = 20;

// A tripwire of several segments. One that is set without points is built click by click.
class MultiLine {
public:
    // False, and nothing changes, for more points than the maximum.
    bool Set(int number, int direction, int maximum, std::vector<KXPoint> points);
    std::span<const KXPoint> Points() const { return m_points; }

    void Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    void Release(KXPoint point);
    // Takes back a lone first point, or else ends the adding.
    void RightClick();
    void Rescale(KXSize from, KXSize to);

    void Draw(Canvas& canvas) const;

private:
    void DrawDirections(Canvas& canvas, KXPoint from, KXPoint to) const;

    std::vector<KXPoint> m_points;
    size_t m_maximum = 0;
    int m_number = 0;
    int m_direction = kBothWays;
    bool m_adding = false;
    KXPoint m_nextPoint; // follows the mouse while adding
    std::optional<size_t> m_grabbedPoint;
    bool m_grabbedWhole = false;
};
