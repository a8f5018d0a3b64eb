/*
 * Puts one mutex around a cell's shapes, turns the page's units into client pixels on the way in
 * and back into units on the way out. Setters convert at once with the client size and origin of
 * that moment, so m_tools holds pixels and OnResize has to rescale it together with m_units. Mouse
 * calls pass their pixels on to ToolSet. Paint compares the player's event with the current kind
 * and lets the matching shape draw itself. The methods that take the lock must not call one
 * another, because std::mutex is not recursive.
 */
#include "KXPanel/tools/DrawingTools.h"

#include "KXPanel/tools/RecordTime.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXTime.h"

#include <algorithm>
#include <array>

namespace {

// Applies one of the conversions of ViewUnits to each value.
template <class Values, class Value, class Argument>
std::vector<Value> Converted(const Values& values, const ViewUnits& units, Value (ViewUnits::*convert)(Argument) const)
{
    // The loop reads each element as the type that the conversion returns, so points give points
    // and rectangles give rectangles, in the same order and number. An empty input gives an empty
    // vector.
    std::vector<Value> converted;
    for (const Value& value : values)
        converted.push_back((units.*convert)(value));
    return converted;
}

// The event under which a kind is drawn, for those that show only while they are current.
std::optional<KXEvent> EventOfKind(int kind)
{
    switch (kind) {
    case kDrawSmartLine: return KXEvent::DrawSmartLine;
    case kDrawSmartArea: return KXEvent::DrawSmartArea;
    case kDrawMotionGrid: return KXEvent::DrawMotionGrid;
    // Three kinds share one event here. PaintCurrentKind later tells them apart by the kind and
    // picks the style of the covers.
    case kDrawFilledCover:
    case kDrawOutlinedCover:
    case kDrawSelection: return KXEvent::DrawCovers;
    case kDrawLineCount: return KXEvent::DrawLineCount;
    case kDraw3DRect: return KXEvent::Draw3DRect;
    case kDrawRecordTime: return KXEvent::DrawRecordTime;
    case kDrawLineWithBoxes: return KXEvent::DrawLineWithBoxes;
    case kDrawAreaWithBoxes: return KXEvent::DrawAreaWithBoxes;
    case kDrawGridWithBoxes: return KXEvent::DrawGridWithBoxes;
    // An empty optional equals no event, so the first test in Paint fails for these kinds. The
    // text items, the multi-point line and the OSD rectangles have events of their own there.
    default: return std::nullopt;
    }
}

} // namespace

int DrawingTools::Kind() const
{
    const std::lock_guard guard(m_lock);
    return m_tools.kind;
}

void DrawingTools::SetKind(int kind)
{
    const std::lock_guard guard(m_lock);
    // Editing survives only when the same kind is set again. This has to come before the next
    // line, which overwrites the old kind that it compares with.
    m_tools.editing = m_tools.editing && kind == m_tools.kind;
    m_tools.kind = kind;
    switch (kind) {
    case kDrawTime: m_tools.osd.Time().armed = true; break;
    case kDrawChannelName: m_tools.osd.ChannelName().armed = true; break;
    case kDrawCharacters: m_tools.texts.Arm(); break;
    // The clock starts anew each time this kind is set, even if it was current already.
    // PaintCurrentKind shows the time passed since then.
    case kDrawRecordTime: m_recordStartMs = KX_GetTickMs(); break;
    }
}

void DrawingTools::SetOrigin(KXPoint origin)
{
    const std::lock_guard guard(m_lock);
    // Only later conversions use the new origin. Shapes already held as pixels do not move, but a
    // getter that uses the origin will report them in relation to the new one.
    m_units.origin = origin;
}

void DrawingTools::ClearDraw()
{
    const std::lock_guard guard(m_lock);
    // The client size, the OSD font, the text layout and the start of the record clock live
    // outside ToolSet and are kept. Conversions go on needing the client size, which no call but
    // OnResize sets here.
    m_tools = ToolSet();
    m_units.origin = {};
}

void DrawingTools::DrawSmartLine(int number, int direction, KXPoint first, KXPoint second)
{
    const std::lock_guard guard(m_lock);
    // The pixels are fixed now. A later change of the client size reaches them through Rescale,
    // not by converting the page's units again.
    m_tools.line.Set(number, direction, m_units.ToClientPoint(first), m_units.ToClientPoint(second));
}

int DrawingTools::DrawSmartLineEx(int number, int direction, int maximum, std::span<const KXPoint> points)
{
    const std::lock_guard guard(m_lock);
    auto pixels = Converted(points, m_units.WithoutOrigin(), &ViewUnits::ToClientPoint);
    // On kFailed the former line is still there, since MultiLine::Set checks the number of points
    // before it changes anything.
    return m_tools.multiLine.Set(number, direction, maximum, std::move(pixels)) ? kOk : kFailed;
}

void DrawingTools::DrawSmartArea(int number, std::span<const KXPoint> points)
{
    const std::lock_guard guard(m_lock);
    m_tools.area.Set(number, Converted(points, m_units, &ViewUnits::ToClientPoint));
    // Without its missing mark, an empty object box is no longer started by Box::Press, which
    // leaves the mouse to the new area.
    m_tools.boxes.ForgetMissing();
}

std::vector<KXPoint> DrawingTools::GetSmartPoints(int kind) const
{
    const std::lock_guard guard(m_lock);
    // The kind asked for need not be the current one. Kinds that share a shape share a case: the
    // counting line and the line with boxes are the same m_tools.line, so a change under one kind
    // shows under the others.
    switch (kind) {
    case kDrawSmartLine:
    case kDrawLineCount:
    case kDrawLineWithBoxes: return Converted(m_tools.line.Points(), m_units, &ViewUnits::ToHostPoint);
    case kDrawSmartArea:
    case kDrawAreaWithBoxes: return Converted(m_tools.area.Points(), m_units, &ViewUnits::ToHostPoint);
    case kDrawSmartLineEx:
        // Leaves out the origin just as DrawSmartLineEx does, so that the page gets its points
        // back in the terms in which it gave them.
        return Converted(m_tools.multiLine.Points(), m_units.WithoutOrigin(), &ViewUnits::ToHostPoint);
    case kDrawCharacters: return m_tools.texts.Positions(m_units.WithoutOrigin());
    default: return {};
    }
}

std::vector<KXRect> DrawingTools::GetSmartRects(int kind) const
{
    const std::lock_guard guard(m_lock);
    if (kind != kDrawOSDRects)
        return {};
    return Converted(m_tools.osdRects.Rects(), m_units.WithoutOrigin(), &ViewUnits::ToHostRect);
}

void DrawingTools::DrawMotionDetection(int rows, int columns, const MotionMask& mask, bool force)
{
    const std::lock_guard guard(m_lock);
    m_tools.grid.Set(rows, columns, mask);
    // Set in both directions: a call without force also ends an earlier grid mode. DrawObjectBox
    // ends it too when it is given an empty rectangle.
    m_tools.gridMode = force;
    if (force)
        m_tools.boxes.ForgetMissing();
}

MotionMask DrawingTools::GetMotionDetection() const
{
    const std::lock_guard guard(m_lock);
    // The mask is copied into the return value before the guard is destroyed, so the caller gets a
    // consistent state although the mouse may go on editing.
    return m_tools.grid.Mask();
}

void DrawingTools::DrawAreaCover(int selected, std::span<const KXRect> rects)
{
    const std::lock_guard guard(m_lock);
    m_tools.covers.Set(selected, Converted(rects, m_units, &ViewUnits::ToClientRect), m_units.client);
}

std::vector<KXRect> DrawingTools::GetAreaRect(int& count) const
{
    const std::lock_guard guard(m_lock);
    std::vector<KXRect> rects = Converted(m_tools.covers.Rects(), m_units, &ViewUnits::ToHostRect);
    // Never less than the number of rectangles returned, so a caller may use either as a bound for
    // the covers it knows of.
    count = std::max(m_tools.covers.Count(), int(rects.size()));
    return rects;
}

void DrawingTools::DeleteSelectCover()
{
    const std::lock_guard guard(m_lock);
    m_tools.covers.DeleteSelected();
}

void DrawingTools::DeleteAllCover()
{
    const std::lock_guard guard(m_lock);
    m_tools.covers.DeleteAll();
}

void DrawingTools::DrawOSDRect(std::span<const KXRect> rects)
{
    const std::lock_guard guard(m_lock);
    m_tools.osdRects.Set(Converted(rects, m_units.WithoutOrigin(), &ViewUnits::ToClientRect));
}

void DrawingTools::DrawTime(KXPoint position)
{
    const std::lock_guard guard(m_lock);
    // The position goes in unconverted, along with the units, unlike the points of the shapes
    // above. The OSD item does its own conversion here and in GetOSDPosition.
    m_tools.osd.Time().Place(position, m_units);
}

void DrawingTools::DrawChannelName(KXPoint position, std::wstring_view name)
{
    const std::lock_guard guard(m_lock);
    m_tools.osd.ChannelName().Place(position, m_units);
    m_tools.osd.ChannelName().SetText(name);
}

KXPoint DrawingTools::GetOSDPosition(int item)
{
    const std::lock_guard guard(m_lock);
    switch (item) {
    case kDrawTime: return m_tools.osd.Time().Position(m_units);
    case kDrawChannelName: return m_tools.osd.ChannelName().Position(m_units);
    case kDrawLineCount: return m_units.ToHostPoint(m_tools.counter.BoxCorner());
    default: return {};
    }
}

void DrawingTools::ClearOSD(unsigned mask)
{
    const std::lock_guard guard(m_lock);
    // The bits are tested one by one, so a mask may clear both items, and other bits have no
    // effect. Clearing puts an item back to its initial state, while the font stays because it is
    // kept apart from the items.
    if (mask & kOsdTime)
        m_tools.osd.Time() = {};
    if (mask & kOsdChannelName)
        m_tools.osd.ChannelName() = {};
}

void DrawingTools::SetOSDFont(std::wstring_view face, int size)
{
    const std::lock_guard guard(m_lock);
    // This font serves the OSD items and the characters alike, as Paint passes it to both.
    m_osdFont.SetFace(face);
    m_osdFont.SetSize(size);
}

int DrawingTools::DrawCharacter(KXPoint position, int index, std::wstring_view text, bool shown)
{
    const std::lock_guard guard(m_lock);
    return m_tools.texts.Set(index, position, text, shown, m_units.WithoutOrigin()) ? kOk : kFailed;
}

void DrawingTools::SetTextLayout(unsigned flags)
{
    const std::lock_guard guard(m_lock);
    // Read at each paint and each drag, so a change also applies to texts that were set before it.
    m_textLayout = flags;
}

void DrawingTools::EnableLineCount(int part, bool shown)
{
    const std::lock_guard guard(m_lock);
    m_tools.counter.Show(part, shown);
}

void DrawingTools::DrawLineCount(KXPoint boxCorner)
{
    const std::lock_guard guard(m_lock);
    m_tools.counter.SetBoxCorner(m_units.WithoutOrigin().ToClientPoint(boxCorner));
}

void DrawingTools::DrawPeopleCountingRect(KXPoint first, KXPoint second)
{
    const std::lock_guard guard(m_lock);
    m_tools.counter.SetPeopleRect(RectOf(m_units.ToClientPoint(first), m_units.ToClientPoint(second)));
}

std::vector<KXPoint> DrawingTools::GetPeopleCountingRect() const
{
    const std::lock_guard guard(m_lock);
    // This refers into m_tools and is valid only under the lock. The corners are copied out of it
    // before the method returns.
    const KXRect& rect = m_tools.counter.PeopleRect();
    return Converted(std::array{TopLeft(rect), BottomRight(rect)}, m_units.WithoutOrigin(), &ViewUnits::ToHostPoint);
}

void DrawingTools::DrawObjectBox(ObjectBoxes::Which which, KXPoint first, KXPoint second)
{
    const std::lock_guard guard(m_lock);
    const KXRect rect = RectOf(m_units.ToClientPoint(first), m_units.ToClientPoint(second));
    m_tools.boxes.Set(which, rect);
    // An empty rectangle asks the user to draw that box, so the mouse has to go to the boxes
    // instead of the grid.
    if (rect.IsEmpty())
        m_tools.gridMode = false;
}

std::vector<KXPoint> DrawingTools::GetMaxMinObj() const
{
    const std::lock_guard guard(m_lock);
    const KXRect& max = m_tools.boxes.Rect(ObjectBoxes::kMax);
    const KXRect& min = m_tools.boxes.Rect(ObjectBoxes::kMin);
    // The order is fixed: points 0 and 1 belong to the maximum box, 2 and 3 to the minimum box.
    // There are four points even when a box is empty.
    return Converted(std::array{TopLeft(max), BottomRight(max), TopLeft(min), BottomRight(min)}, m_units,
                     &ViewUnits::ToHostPoint);
}

void DrawingTools::SetTips(std::wstring_view text)
{
    const std::lock_guard guard(m_lock);
    m_tools.boxes.SetTips(text);
}

void DrawingTools::Paint(KXEvent event, Canvas& canvas, KXSize picture, DisplayAspect aspect)
{
    const std::lock_guard guard(m_lock);
    const KXSize client = m_units.client;
    // A kind answers to its own event alone. With kDrawLineWithBoxes set, the event
    // DrawLineWithBoxes paints the line and the boxes, while DrawSmartLine paints nothing. The
    // last three branches below do not look at the kind, so those shapes appear together with
    // whatever else is current.
    if (event == EventOfKind(m_tools.kind))
        PaintCurrentKind(canvas, FitPicture(client, picture, aspect));
    else if (event == KXEvent::DrawOSD && m_tools.kind != kNoDrawKind)
        m_tools.osd.Draw(canvas, m_osdFont, client, picture);
    else if (event == KXEvent::DrawCharacters)
        m_tools.texts.Draw(canvas, m_osdFont, m_textLayout, client, picture);
    else if (event == KXEvent::DrawSmartLineEx)
        m_tools.multiLine.Draw(canvas);
    else if (event == KXEvent::DrawOSDRects)
        m_tools.osdRects.Draw(canvas);
}

// Expects the caller to hold m_lock and must not take it again, which would hang the painting
// thread.
void DrawingTools::PaintCurrentKind(Canvas& canvas, const KXRect& pictureArea)
{
    const KXSize client = m_units.client;
    switch (m_tools.kind) {
    case kDrawSmartLine:
    case kDrawLineWithBoxes: m_tools.line.Draw(canvas); break;
    case kDrawSmartArea:
    case kDrawAreaWithBoxes: m_tools.area.Draw(canvas); break;
    case kDrawMotionGrid:
    case kDrawGridWithBoxes: m_tools.grid.Draw(canvas, client); break;
    case kDrawFilledCover: m_tools.covers.Draw(canvas, Covers::Style::Filled); break;
    case kDrawOutlinedCover: m_tools.covers.Draw(canvas, Covers::Style::Outlined); break;
    case kDrawSelection: m_tools.covers.Draw(canvas, Covers::Style::Selection); break;
    case kDrawLineCount: m_tools.counter.Draw(canvas, client, m_tools.line); break;
    case kDrawRecordTime:
        // Integer division drops the part of a second that has begun: 3999 ms are shown as 3
        // seconds.
        DrawRecordTime(canvas, (KX_GetTickMs() - m_recordStartMs) / 1000, pictureArea, client.width);
        break;
    case kDraw3DRect:
        // Handed over at each paint, since the area depends on the client size, the picture size
        // and the aspect, which may differ from the last time. It must precede Draw.
        m_tools.rect3D.SetPictureArea(pictureArea);
        m_tools.rect3D.Draw(canvas);
        break;
    }
    // Relies on the order of the kinds: each one from kDrawLineWithBoxes upwards gets the object
    // boxes on top. A new kind without boxes has to be numbered below it.
    if (m_tools.kind >= kDrawLineWithBoxes)
        m_tools.boxes.Draw(canvas, client);
}

void DrawingTools::OnMouseDown(KXPoint point)
{
    const std::lock_guard guard(m_lock);
    m_tools.Press(point, m_units.client);
}

void DrawingTools::OnMouseDrag(const MouseDrag& drag)
{
    const std::lock_guard guard(m_lock);
    m_tools.Drag(drag, m_textLayout);
}

void DrawingTools::OnMouseUp(KXPoint point)
{
    std::unique_lock guard(m_lock);
    const std::optional<Rect3D::Result> result = m_tools.Release(point);
    // Released before the callback, so that On3DRect may call back into this object, for instance
    // SetKind, without locking the mutex twice. The result is a local copy and needs no lock.
    guard.unlock();
    if (result)
        On3DRect(*result);
}

void DrawingTools::OnRightClick(KXPoint /*point*/)
{
    const std::lock_guard guard(m_lock);
    m_tools.RightClick();
}

void DrawingTools::OnResize(KXSize from, KXSize to)
{
    const std::lock_guard guard(m_lock);
    // The size, the shapes and the font change under one lock. Otherwise a paint in between could
    // combine the new size with shapes still in the old pixels.
    m_units.client = to;
    m_tools.Rescale(from, to);
    m_osdFont.Rescale(from, to);
}
