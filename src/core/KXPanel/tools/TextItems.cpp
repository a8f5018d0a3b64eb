#include "KXPanel/tools/TextItems.h"

#include <algorithm>
#include <utility>

namespace {

// Both grow with each whole kReferenceHeight of the height.
constexpr int kBand = 16;
constexpr int kMargin = 23;
constexpr int kReferenceHeight = 360;

int ScaleFor(int height)
{
    return std::max(height / kReferenceHeight, 1);
}

int BandOf(unsigned layout, int height)
{
    if (!(layout & (kAlignLeft | kAlignRight)) || !(layout & kKeepBands))
        return 0;
    return kBand * ScaleFor(height) * (layout & kSingleBand ? 1 : 2);
}

int AlignedLeft(const KXRect& rect, unsigned layout, KXSize client)
{
    const int margin = layout & kKeepMargin ? kMargin * ScaleFor(client.height) * (layout & kSingleMargin ? 1 : 2) : 0;
    if (layout & kAlignLeft)
        return margin;
    return layout & kAlignRight ? client.width - rect.Width() - margin : rect.left;
}

// An item stays in a band when the cell is too low to have room for it elsewhere.
int TopOutsideBands(const KXRect& rect, int band, int height)
{
    if (band > 0 && rect.top < band)
        return rect.bottom + band < height - band ? band : rect.top;
    if (band > 0 && rect.bottom > height - band && band < rect.top - band)
        return height - band - rect.Height();
    return rect.top;
}

} // namespace

bool TextItems::Set(int index, KXPoint position, std::wstring_view text, bool shown, const ViewUnits& units)
{
    if (index < 0 || index >= kTextItemCount)
        return false;
    Item& item = m_items[index];
    if (position.x >= 0 && position.y >= 0)
        item.Place(position, units);
    item.SetText(text);
    item.shown = shown;
    item.settling = !item.IsMoved();
    return true;
}

std::vector<KXPoint> TextItems::Positions(const ViewUnits& units) const
{
    std::vector<KXPoint> positions;
    for (const Item& item : m_items)
        positions.push_back(item.Position(units));
    return positions;
}

bool TextItems::Press(KXPoint point)
{
    const auto hit = std::find_if(m_items.begin(), m_items.end(),
                                  [=](const Item& item) { return item.shown && item.Rect().Contains(point); });
    m_grabbed = hit != m_items.end() ? std::optional(size_t(hit - m_items.begin())) : std::nullopt;
    return m_grabbed.has_value();
}

void TextItems::Drag(const MouseDrag& drag, unsigned layout)
{
    if (!m_grabbed || !m_items[*m_grabbed].shown)
        return;
    Item& item = m_items[*m_grabbed];
    const KXRect next = item.Rect().Moved(drag.dx, drag.dy);
    const int band = BandOf(layout, next.Height());
    if ((drag.dy < 0 && next.top < band) || (drag.dy > 0 && next.bottom > drag.client.height - band))
        return;
    item.Drag(drag, kMargin * ScaleFor(next.Height()));
}

void TextItems::Rescale(KXSize from, KXSize to)
{
    for (Item& item : m_items)
        item.Rescale(from, to);
}

void TextItems::Draw(Canvas& canvas, const OsdFont& font, unsigned layout, KXSize client, KXSize picture)
{
    if (!m_armed)
        return;
    for (Item& item : m_items) {
        if (!item.shown || item.Text().empty())
            continue;
        const Font itemFont = font.For(canvas, item.Text(), true, client, picture);
        item.FitWidth(canvas, itemFont);
        const KXRect rect = item.Rect();
        item.Move(AlignedLeft(rect, layout, client) - rect.left,
                  TopOutsideBands(rect, BandOf(layout, client.height), client.height) - rect.top);
        if (std::exchange(item.settling, false))
            item.Settle();
        item.Draw(canvas, itemFont);
    }
}
