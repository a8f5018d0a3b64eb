/*
 * Runs a player in a small window over a cell, which the mouse can move and resize. Mouse points
 * are turned into the cell's coordinates, m_placement works out what was grabbed and how the
 * rectangle changes, and FollowCell applies the result to the window. Start and Stop drive the
 * player and set m_stopped, which OnPaint reads.
 */
#include "KXPanel/win/MRVPIPView.h"

#include "KXCore/player/MRVPlayer.h"
#include "KXPanel/win/MRVVideoView.h"

namespace {

LPCWSTR CursorOf(Edges zone)
{
    // Left with top, or right with bottom, lies on the falling diagonal; the other two corners lie
    // on the rising one.
    if (zone.IsCorner())
        return zone.left == zone.top ? IDC_SIZENWSE : IDC_SIZENESW;
    if (zone.left || zone.right)
        return IDC_SIZEWE;
    return zone.Any() ? IDC_SIZENS : IDC_ARROW;
}

} // namespace

IMRVPIPView::IMRVPIPView(IMRVVideoView& cell, double ratio, int corner)
    : m_cell(cell), m_placement(cell.ClientRect().Size(), ratio, corner)
{
}

IMRVPIPView::~IMRVPIPView()
{
    // The player goes before the window that it was made for.
    m_player.reset();
    DestroyWindow();
}

bool IMRVPIPView::Create(int x, int y, int width, int height, HWND parent)
{
    const Style style{.className = L"PIPView", .classStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS};
    return CreateWindowOf(style, {x, y, x + width, y + height}, parent) &&
           IMRVPlayer_Create(m_player, Window(), nullptr) == kOk;
}

void IMRVPIPView::FollowCell()
{
    MoveWindowRect(m_placement.RectIn(m_cell.ClientRect().Size()));
}

int IMRVPIPView::Start(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    if (!m_player)
        return kNullObject;
    const int opened = m_player->OpenUrl(url);
    IMRVPlayer_SetCredentials(m_player.get(), encryptKey, decryptKey, mediaKey);
    // A failure to open skips Play. Either failure closes the player again and is what the caller
    // gets.
    const int result = opened == kOk ? m_player->Play() : opened;
    if (result != kOk) {
        Stop();
        return result;
    }
    m_stopped = false;
    UpdateDisplayMode();
    return kOk;
}

int IMRVPIPView::Stop()
{
    if (m_player)
        m_player->Close();
    m_stopped = true;
    Invalidate();
    return kOk;
}

void IMRVPIPView::UpdateDisplayMode()
{
    if (m_player)
        m_player->SetDisplayMode(m_cell.DisplayMode(), m_cell.DisplayRatio());
}

LRESULT IMRVPIPView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); break;
    // TRUE keeps Windows from setting the class's arrow afterwards.
    case WM_SETCURSOR: ShowZoneCursor(); return TRUE;
    case WM_LBUTTONDOWN: OnLeftButtonDown(InCell(MousePoint(lParam))); break;
    case WM_MOUSEMOVE: OnMouseMove(InCell(MousePoint(lParam))); break;
    // This brings WM_CAPTURECHANGED, which ends the drag; losing the capture in another way ends
    // it just the same.
    case WM_LBUTTONUP: ReleaseCapture(); break;
    case WM_CAPTURECHANGED: m_drag.reset(); break;
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL: break; // not for the cell, to which Windows would pass them
    default: return CKXWindow::WindowProc(message, wParam, lParam);
    }
    return 0;
}

KXPoint IMRVPIPView::InCell(KXPoint point) const
{
    // The window moves under the cursor during a drag, so only cell coordinates give true
    // differences. A point 5, 5 in a window at 100, 50 becomes 105, 55.
    const KXRect place = WindowRectOf(Window(), Parent());
    return {place.left + point.x, place.top + point.y};
}

void IMRVPIPView::OnPaint()
{
    const PaintDC dc(Window());
    // The exchange stands first so that it runs in any case. Later paints leave a playing picture
    // uncovered.
    if (!std::exchange(m_paintedOnce, true) || m_stopped)
        FillRect(dc, ClientRect(), m_cell.Background());
}

void IMRVPIPView::OnLeftButtonDown(KXPoint inCell)
{
    SetCapture(Window());
    m_drag = Drag{m_placement.ZoneAt(inCell, m_cell.ClientRect().Size()), inCell};
}

void IMRVPIPView::OnMouseMove(KXPoint inCell)
{
    if (!m_drag)
        return;
    // Each move counts from the one before: 100, 104, 109 gives steps of 4 and 5.
    const KXPoint last = std::exchange(m_drag->last, inCell);
    m_placement.Drag(m_drag->zone, inCell.x - last.x, inCell.y - last.y, m_cell.ClientRect().Size());
    FollowCell();
}

void IMRVPIPView::ShowZoneCursor() const
{
    SetCursor(LoadCursorW(nullptr, CursorOf(m_placement.ZoneAt(CursorIn(Parent()), m_cell.ClientRect().Size()))));
}
