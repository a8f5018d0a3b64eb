#pragma once

#include "KXPanel/tools/Shapes.h"

// A detection area with four corners.
class SmartArea {
public:
    // Points beyond the fourth are ignored, and corners without a point stay where they are.
    void Set(int number, std::span<const KXPoint> points);
    std::span<const KXPoint> Points() const { return m_corners; }

    // Gives whether a corner or the inside was hit.
    bool Press(KXPoint point);
    // A corner cannot be dragged so that edges cross.
    void Drag(const MouseDrag& drag);
    void Release();
    bool IsGrabbed() const { return m_grabbedCorner || m_grabbedWhole; }
    bool IsCornerGrabbed() const { return m_grabbedCorner.has_value(); }
    void Rescale(KXSize from, KXSize to) { Scale(m_corners, from, to); }

    // An area with the number 0 is not drawn.
    void Draw(Canvas& canvas) const;

private:
    std::array<KXPoint, 4> m_corners{};
    int m_number = 0;
    std::optional<size_t> m_grabbedCorner;
    bool m_grabbedWhole = false;
};
