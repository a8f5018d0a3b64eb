#pragma once

#include "KXPanel/tools/Shapes.h"

#include <vector>

inline constexpr int kMaxOsdRects = 8;

// Frames that stand for a device's own on-screen texts. They can be moved, but not resized.
class OsdRects {
public:
    void Set(std::vector<KXRect> rects);
    std::span<const KXRect> Rects() const { return m_rects; }

    bool Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    void Rescale(KXSize from, KXSize to);

    void Draw(Canvas& canvas) const { canvas.Outlines(m_rects, kShapePen); }

private:
    std::vector<KXRect> m_rects;
    std::optional<size_t> m_grabbed;
};
