#pragma once

#include "KXPanel/tools/Arrows.h"
#include "KXPanel/tools/Shapes.h"

// A tripwire, which is also the counting line.
class SmartLine {
public:
    void Set(int number, int direction, KXPoint first, KXPoint second);
    std::span<const KXPoint> Points() const { return m_points; }

    // Gives whether the line or one of its ends was hit.
    bool Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    void Release() { m_grabbed = Part::None; }
    bool IsGrabbed() const { return m_grabbed != Part::None; }
    void Rescale(KXSize from, KXSize to) { Scale(m_points, from, to); }

    // A line with the number 0 is not drawn.
    void Draw(Canvas& canvas) const;
    // Without lettering, and always with its handles.
    void DrawAsCountingLine(Canvas& canvas) const;

private:
    enum class Part { None, First, Second, Whole };

    std::array<KXPoint, 2> VisiblePoints() const;
    ArrowTips DrawWithArrows(Canvas& canvas) const;

    std::array<KXPoint, 2> m_points{{{-1, -1}, {-1, -1}}};
    int m_number = 0;
    int m_direction = kBothWays;
    Part m_grabbed = Part::None;
};
