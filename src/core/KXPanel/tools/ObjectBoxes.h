#pragma once

#include "KXPanel/tools/Shapes.h"

#include <string>

// The largest and the smallest object that a rule is to detect, and the bar that tells the operator which to draw.
class ObjectBoxes {
public:
    enum Which { kMax, kMin };

    // An empty rectangle asks the operator to draw that box next.
    void Set(Which which, const KXRect& rect);
    const KXRect& Rect(Which which) const { return m_boxes[which].rect; }
    void ForgetMissing();
    // Cuts a text that is too long. The tip goes once a box has been drawn.
    void SetTips(std::wstring_view text);

    // Gives whether a box was hit or begun. Of two boxes that are hit, the one with the nearer corner is selected.
    bool Press(KXPoint point);
    // Lets go of a box whose nearest corner is farther from the point than that.
    void DeselectBeyond(KXPoint point, double distance);
    bool IsSelected() const { return m_boxes[kMax].selected || m_boxes[kMin].selected; }
    bool IsCreating() const { return m_boxes[kMax].creating || m_boxes[kMin].creating; }
    void Drag(const MouseDrag& drag);
    void Release();
    void Rescale(KXSize from, KXSize to);

    void Draw(Canvas& canvas, KXSize client) const;

private:
    struct Box {
        KXRect rect;
        bool missing = false; // the page set it empty
        bool creating = false;
        bool selected = false;
        Edges handle;

        bool Press(KXPoint point);
        void Deselect();
        bool IsIdle() const { return !creating && !selected && !handle.Any(); }
        double DistanceTo(KXPoint point) const { return DistanceToNearest(point, CornersOf(rect)); }
        void Draw(Canvas& canvas, std::wstring_view label) const;
    };

    void DrawTips(Canvas& canvas, KXSize client) const;

    std::array<Box, 2> m_boxes;
    std::optional<Which> m_requested;
    std::wstring m_tips;
};
