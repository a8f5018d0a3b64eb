#include "KXPanel/tools/OsdText.h"

#include <algorithm>

namespace {

constexpr wchar_t kFace[] = L"Microsoft YaHei";
constexpr int kLargestFont = 4096;
// GDI itself takes no more than 31 of them.
constexpr size_t kLongestFace = 63;
constexpr int kTextPadding = 8;
constexpr int kItemHeight = 20;
constexpr size_t kMaxTextLength = 255;

int Scaled(int value, int to, int from)
{
    return from > 0 ? int(std::min<int64_t>(int64_t(value) * to / from, INT16_MAX)) : value;
}

} // namespace

void OsdFont::SetSize(int size)
{
    m_size = std::clamp(size, 0, kLargestFont);
}

void OsdFont::SetFace(std::wstring_view face)
{
    m_face = face.substr(0, kLongestFace);
}

void OsdFont::Rescale(KXSize from, KXSize to)
{
    m_height = m_height * to.width / from.width;
    m_width = m_width * to.width / from.width;
}

Font OsdFont::For(Canvas& canvas, std::wstring_view text, bool isTextItem, KXSize client, KXSize picture) const
{
    const wchar_t* face = m_face.empty() ? kFace : m_face.c_str();
    if (m_size == 0 || picture.IsEmpty())
        return {face, int(m_height), isTextItem ? int(m_width) : 0};
    const int width = Scaled(canvas.TextWidth(text, {.height = m_size}), client.width, picture.width) + kTextPadding;
    return {face, Scaled(m_size, client.height, picture.height), width / int(text.size() + 1)};
}

void OsdText::Place(KXPoint position, const ViewUnits& units)
{
    m_position = ClampedInto(position, {0, 0, kViewUnits, kViewUnits});
    m_placed = units.ToClientPoint(position);
    m_rect = KXRect::FromSize({m_rect.Width(), kItemHeight}).Moved(m_placed.x, m_placed.y);
}

KXPoint OsdText::Position(const ViewUnits& units) const
{
    return IsMoved() ? units.ToHostPoint(TopLeft(m_rect)) : m_position;
}

void OsdText::SetText(std::wstring_view text)
{
    m_text = text.substr(0, kMaxTextLength);
}

void OsdText::Drag(const MouseDrag& drag, int visibleWidth)
{
    const KXRect next = m_rect.Moved(drag.dx, drag.dy);
    if (IsInside(TopLeft(next), {drag.client.width - visibleWidth, drag.client.height - next.Height()}))
        m_rect = next;
}

void OsdText::Rescale(KXSize from, KXSize to)
{
    Scale(m_rect, from, to);
    Scale({&m_placed, 1}, from, to);
}

void OsdText::FitWidth(Canvas& canvas, const Font& font)
{
    m_rect.right = m_rect.left + canvas.TextWidth(m_text, font);
}

void OsdText::Draw(Canvas& canvas, const Font& font) const
{
    if (m_rect.IsEmpty())
        return;
    canvas.Outline(m_rect, kThinRedPen);
    canvas.Text(m_text, m_rect, TextAlign::MiddleLeft, font, kToolRed);
}
