#pragma once

#include "KXPanel/tools/Shapes.h"
#include "KXPanel/tools/ViewUnits.h"

// A cell's PTZ number: the fisheye picture itself, or 1 to kPtzCount for the cells that show parts of it.
inline constexpr int kNoPtz = -1;
inline constexpr int kFisheyePtz = 0;
inline constexpr int kPtzCount = 4;

inline bool IsPtzNumber(int number)
{
    return number >= 1 && number <= kPtzCount;
}

// The numbered boxes on a fisheye picture that mark where its PTZ cells look. Their points are in units of the picture,
// so they keep their place in it whatever becomes of the cell. A number that is no PTZ number is ignored.
class FisheyeBoxes {
public:
    struct Aim {
        int ptz = kNoPtz;
        KXPoint point;
    };

    void SetPictureArea(const KXRect& area) { m_area = area; }
    // A negative point removes the box. While a box is dragged, the device has no say in its place.
    void SetPoint(int ptz, KXPoint point);
    // kFisheyePtz stands for all.
    void Show(int ptz, bool shown);

    bool Press(KXPoint point);
    // Gives whether a box has moved.
    bool Drag(int dx, int dy);
    // Where the box is that the present drag has moved.
    std::optional<Aim> Moved() const;
    void Release();

    void Draw(Canvas& canvas) const;
    // What a PTZ cell shows instead.
    void DrawPtzNumber(Canvas& canvas, int ptz) const;

private:
    struct Box {
        std::optional<KXPoint> point;
        bool shown = false;
    };

    ViewUnits Units() const { return {m_area.Size(), TopLeft(m_area)}; }
    KXPoint KeptInside(KXPoint centre) const;
    KXRect SquareOf(const Box& box) const;

    KXRect m_area;
    std::array<Box, kPtzCount> m_boxes;
    int m_dragged = kNoPtz;
    KXPoint m_dragCentre; // in pixels, so that no step is lost to rounding
    bool m_moved = false;
};
