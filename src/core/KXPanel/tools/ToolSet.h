#pragma once

#include "KXPanel/tools/Covers.h"
#include "KXPanel/tools/DrawKind.h"
#include "KXPanel/tools/LineCounter.h"
#include "KXPanel/tools/MotionGrid.h"
#include "KXPanel/tools/MultiLine.h"
#include "KXPanel/tools/ObjectBoxes.h"
#include "KXPanel/tools/OsdItems.h"
#include "KXPanel/tools/OsdRects.h"
#include "KXPanel/tools/Rect3D.h"
#include "KXPanel/tools/SmartArea.h"
#include "KXPanel/tools/TextItems.h"

// All the shapes of a cell, and which of them get the mouse under each kind. Each keeps its data when the kind changes.
struct ToolSet {
    int kind = kNoDrawKind;
    // From a press that hit something until the release.
    bool editing = false;
    // Under kDrawGridWithBoxes: whether the mouse edits the grid rather than the boxes.
    bool gridMode = false;

    SmartLine line;
    SmartArea area;
    MotionGrid grid;
    Covers covers;
    Rect3D rect3D;
    MultiLine multiLine;
    OsdRects osdRects;
    OsdItems osd;
    TextItems texts;
    LineCounter counter;
    ObjectBoxes boxes;

    void Press(KXPoint point, KXSize client);
    void Drag(const MouseDrag& drag, unsigned textLayout);
    // Gives the 3D rectangle that the release has finished, if any.
    std::optional<Rect3D::Result> Release(KXPoint point);
    void RightClick();
    void Rescale(KXSize from, KXSize to);

private:
    bool Hit(KXPoint point, KXSize client);
    template <class Shape>
    bool PressWithBoxes(Shape& shape, KXPoint point, bool (*takesPrecedence)(const Shape&));
};
