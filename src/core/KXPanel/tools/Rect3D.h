#pragma once

#include "KXPanel/tools/Shapes.h"

// The rectangle that tells a PTZ camera where to turn and zoom.
class Rect3D {
public:
    enum Direction : int { kNotMoved = -1, kRightwards = 0, kLeftwards = 1 };

    // Both rectangles count from the picture's top left corner.
    struct Result {
        KXRect drawn;
        int direction = kNotMoved;
        KXRect picture;
    };

    // The picture's place between its bars. Nothing can be drawn before it is known.
    void SetPictureArea(const KXRect& area) { m_area = area; }

    bool Press(KXPoint point);
    void Drag(const MouseDrag& drag);
    Result Finish();

    void Draw(Canvas& canvas) const;

private:
    KXRect m_area;
    KXPoint m_first;
    KXPoint m_second;
    Direction m_direction = kNotMoved;
};
