/*
 * Keeps up to four numbered squares in units of the picture and works out their pixels afresh from
 * m_area whenever they are drawn or hit. A press picks a square, drags move its centre, and Moved
 * tells the new aim until Release ends the drag. The picture area must therefore be set before any
 * of these calls.
 */
#include "KXPanel/tools/FisheyeBoxes.h"

#include <string>

namespace {

constexpr int kBoxReach = 16;
constexpr KXSize kNumberSize{32, 36};
constexpr Font kNumberFont{.height = 24};
constexpr Pen kBoxPen{kToolYellow, 1};

void DrawCentred(Canvas& canvas, int number, const KXRect& rect)
{
    canvas.Text(std::to_wstring(number), rect, TextAlign::Centre, kNumberFont, kToolRed);
}

} // namespace

void FisheyeBoxes::SetPoint(int ptz, KXPoint point)
{
    // The range check comes first because it protects the index. Zero is a valid coordinate; one
    // negative coordinate is enough to remove the box.
    if (IsPtzNumber(ptz) && ptz != m_dragged)
        m_boxes[ptz - 1].point = point.x >= 0 && point.y >= 0 ? std::optional(point) : std::nullopt;
}

void FisheyeBoxes::Show(int ptz, bool shown)
{
    for (int number = 1; number <= kPtzCount; ++number) {
        if (ptz == number || ptz == kFisheyePtz)
            m_boxes[number - 1].shown = shown;
    }
}

KXPoint FisheyeBoxes::KeptInside(KXPoint centre) const
{
    return ClampedInto(centre, m_area.Inflated(-kBoxReach));
}

KXRect FisheyeBoxes::SquareOf(const Box& box) const
{
    // The centre is held kBoxReach away from the edges, so a box aimed at the very corner is still
    // seen whole. A box without a point gives an empty rectangle.
    return box.point ? SquareAround(KeptInside(Units().ToClientPoint(*box.point)), kBoxReach) : KXRect();
}

bool FisheyeBoxes::Press(KXPoint point)
{
    Release();
    for (int ptz = 1; ptz <= kPtzCount; ++ptz) {
        // Where squares overlap, the lowest number is taken.
        if (const KXRect square = SquareOf(m_boxes[ptz - 1]); square.Contains(point)) {
            m_dragged = ptz;
            // Shrinking the square by its own reach leaves its centre: 84 to 116 becomes 100.
            m_dragCentre = TopLeft(square.Inflated(-kBoxReach));
            return true;
        }
    }
    return false;
}

bool FisheyeBoxes::Drag(int dx, int dy)
{
    if (m_dragged == kNoPtz || !m_boxes[m_dragged - 1].shown || (dx == 0 && dy == 0))
        return false;
    // The clamped centre is stored, so a mouse that overshoots the edge builds up no debt, and the
    // box follows as soon as the direction turns.
    m_dragCentre = KeptInside({m_dragCentre.x + dx, m_dragCentre.y + dy});
    m_boxes[m_dragged - 1].point = Units().UnitsOf(m_dragCentre);
    m_moved = true;
    return true;
}

std::optional<FisheyeBoxes::Aim> FisheyeBoxes::Moved() const
{
    if (!m_moved)
        return std::nullopt;
    // Both accesses hold because m_moved is set only by Drag, which has just stored a point, and
    // SetPoint cannot remove the box being dragged. Ask before Release, which clears the flag.
    return Aim{m_dragged, *m_boxes[m_dragged - 1].point};
}

void FisheyeBoxes::Release()
{
    m_dragged = kNoPtz;
    m_moved = false;
}

void FisheyeBoxes::Draw(Canvas& canvas) const
{
    for (int ptz = 1; ptz <= kPtzCount; ++ptz) {
        if (const Box& box = m_boxes[ptz - 1]; box.point && box.shown) {
            canvas.Outline(SquareOf(box), kBoxPen);
            DrawCentred(canvas, ptz, SquareOf(box));
        }
    }
}

void FisheyeBoxes::DrawPtzNumber(Canvas& canvas, int ptz) const
{
    DrawCentred(canvas, ptz, KXRect::FromSize(kNumberSize).Moved(m_area.left, m_area.top));
}
