#include "KXPanel/tools/ToolSet.h"

#include <utility>

// Where a box and the shape under it are both hit, the one with the nearer corner gets the mouse.
template <class Shape>
bool ToolSet::PressWithBoxes(Shape& shape, KXPoint point, bool (*takesPrecedence)(const Shape&))
{
    const bool boxHit = boxes.Press(point);
    const bool shapeHit = shape.Press(point);
    if (shapeHit)
        boxes.DeselectBeyond(point, takesPrecedence(shape) ? -1 : DistanceToNearest(point, shape.Points()));
    if (boxes.IsSelected() || boxes.IsCreating())
        shape.Release();
    return boxHit || shapeHit;
}

void ToolSet::Press(KXPoint point, KXSize client)
{
    editing = Hit(point, client);
}

bool ToolSet::Hit(KXPoint point, KXSize client)
{
    switch (kind) {
    case kDrawSmartLine: return line.Press(point);
    case kDrawSmartArea: return area.Press(point);
    case kDrawMotionGrid: return grid.Press(point, client);
    case kDrawFilledCover:
    case kDrawOutlinedCover: return covers.Press(point);
    case kDrawSelection: covers.PressSelection(); return true;
    case kDrawTime:
    case kDrawChannelName:
    case kDrawCharacters: return osd.Press(point) || texts.Press(point);
    case kDrawLineCount: return counter.Press(point, client, line);
    case kDraw3DRect: return rect3D.Press(point);
    case kDrawSmartLineEx: multiLine.Press(point); return true;
    case kDrawOSDRects: return osdRects.Press(point);
    case kDrawLineWithBoxes: return PressWithBoxes<SmartLine>(line, point, [](auto&) { return false; });
    case kDrawAreaWithBoxes:
        return PressWithBoxes<SmartArea>(area, point, [](auto& shape) { return shape.IsCornerGrabbed(); });
    case kDrawGridWithBoxes: return gridMode ? grid.Press(point, client) : boxes.Press(point);
    default: return false;
    }
}

void ToolSet::Drag(const MouseDrag& drag, unsigned textLayout)
{
    if (!editing)
        return;
    switch (kind) {
    case kDrawSmartLine: return line.Drag(drag);
    case kDrawSmartArea: return area.Drag(drag);
    case kDrawMotionGrid: return grid.Drag(drag);
    case kDrawFilledCover:
    case kDrawOutlinedCover: return covers.Drag(drag);
    case kDrawSelection: return covers.DragSelection(drag);
    case kDrawTime:
    case kDrawChannelName:
    case kDrawCharacters: return osd.IsGrabbed() ? osd.Drag(drag) : texts.Drag(drag, textLayout);
    case kDrawLineCount: return counter.Drag(drag, line);
    case kDraw3DRect: return rect3D.Drag(drag);
    case kDrawSmartLineEx: return multiLine.Drag(drag);
    case kDrawOSDRects: return osdRects.Drag(drag);
    case kDrawLineWithBoxes: return line.IsGrabbed() ? line.Drag(drag) : boxes.Drag(drag);
    case kDrawAreaWithBoxes: return area.IsGrabbed() ? area.Drag(drag) : boxes.Drag(drag);
    case kDrawGridWithBoxes: return gridMode ? grid.Drag(drag) : boxes.Drag(drag);
    }
}

std::optional<Rect3D::Result> ToolSet::Release(KXPoint point)
{
    line.Release();
    area.Release();
    covers.Release();
    boxes.Release();
    // A release may also end a double click, or a press in another cell.
    if (!std::exchange(editing, false))
        return std::nullopt;

    if (kind == kDrawGridWithBoxes)
        gridMode = false;
    if (kind == kDrawSmartLineEx)
        multiLine.Release(point);
    return kind == kDraw3DRect ? std::optional(rect3D.Finish()) : std::nullopt;
}

void ToolSet::RightClick()
{
    if (kind == kDrawSelection)
        covers.DeleteAll();
    if (kind == kDrawSmartLineEx)
        multiLine.RightClick();
    gridMode = !gridMode;
}

void ToolSet::Rescale(KXSize from, KXSize to)
{
    const auto rescale = [=](auto&... shapes) { (shapes.Rescale(from, to), ...); };
    rescale(line, area, covers, multiLine, osdRects, osd, texts, counter, boxes);
}
