#pragma once

#include "KXPanel/tools/SmartLine.h"

// The counting tool: the cell's line, the box in which the device will show its counts, and the rectangle in which it
// counts people.
class LineCounter {
public:
    enum Part : int { kLine = 0, kBox = 1, kPeopleRect = 2 };

    // Ignores an unknown part.
    void Show(int part, bool shown);
    void SetBoxCorner(KXPoint corner) { m_boxCorner = corner; }
    KXPoint BoxCorner() const { return m_boxCorner; }
    void SetPeopleRect(const KXRect& rect) { m_peopleRect = rect; }
    const KXRect& PeopleRect() const { return m_peopleRect; }

    bool Press(KXPoint point, KXSize client, SmartLine& line);
    void Drag(const MouseDrag& drag, SmartLine& line);
    void Rescale(KXSize from, KXSize to);

    void Draw(Canvas& canvas, KXSize client, const SmartLine& line) const;

private:
    KXRect Box(KXSize client) const;
    KXRect VisibleBox(KXSize client) const { return ShiftedInto(Box(client), KXRect::FromSize(client)); }
    void DragPeopleRect(const MouseDrag& drag);

    std::array<bool, 3> m_shown{};
    KXPoint m_boxCorner;
    bool m_boxGrabbed = false;
    KXRect m_peopleRect;
    bool m_peopleSelected = false;
    Edges m_peopleCorner;
};
