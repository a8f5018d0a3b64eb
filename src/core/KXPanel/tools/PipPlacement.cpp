#include "KXPanel/tools/PipPlacement.h"

namespace {

constexpr double kDefaultRatio = 0.25;
constexpr int kBorderWidth = 8;
constexpr int kSmallestShare = 6;

KXPoint PositionOf(int corner, KXSize spare)
{
    switch (corner) {
    case kPipTopLeft: return {};
    case kPipTopRight: return {spare.width, 0};
    case kPipBottomRight: return {spare.width, spare.height};
    case kPipBottomLeft: return {0, spare.height};
    default: return {spare.width / 2, spare.height / 2};
    }
}

} // namespace

PipPlacement::PipPlacement(KXSize client, double ratio, int corner) : m_client(client)
{
    if (!(ratio >= 0 && ratio < 1))
        ratio = kDefaultRatio;
    const KXSize size{int(client.width * ratio), int(client.height * ratio)};
    const KXPoint position = PositionOf(corner, {client.width - size.width, client.height - size.height});
    m_rect = KXRect::FromSize(size).Moved(position.x, position.y);
}

KXRect PipPlacement::RectIn(KXSize client) const
{
    KXRect rect = m_rect;
    Scale(rect, m_client, client);
    return rect;
}

Edges PipPlacement::ZoneAt(KXPoint point, KXSize client) const
{
    const KXRect rect = RectIn(client);
    return rect.Contains(point) ? EdgesBeyond(rect.Inflated(-kBorderWidth), point) : Edges();
}

void PipPlacement::Drag(Edges zone, int dx, int dy, KXSize client)
{
    const KXRect rect = RectIn(client);
    const KXRect next = zone.Any() ? zone.Moved(rect, dx, dy) : rect.Moved(dx, dy);
    const bool tooSmall =
        next.Width() < client.width / kSmallestShare || next.Height() < client.height / kSmallestShare;
    if ((zone.Any() && tooSmall) || next.Width() > client.width || next.Height() > client.height)
        return;
    m_rect = ShiftedInto(next, KXRect::FromSize(client));
    m_client = client;
}
