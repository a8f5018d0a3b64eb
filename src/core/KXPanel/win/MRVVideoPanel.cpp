/*
 * Arranges video cells in a window, as pages of a split or with one cell maximized, and turns
 * mouse, key and timer messages into selection, exchange, full screen and news for the host. A
 * cell's index is its fixed position in m_cells and travels in window messages; its number is what
 * callers and the layout use, and ExchangeView swaps it. Changes of size, split or page lead to
 * ApplyLayout, which places or hides the cells and switches their video output. Side panels are
 * reached through links, as they may live on other threads, and Close takes everything down in a
 * set order.
 */
#include "KXPanel/win/MRVVideoPanel.h"

#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXPanel/win/FisheyeLink.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXTime.h"

#include <algorithm>

namespace {

enum Timer : UINT_PTR { kTopEdgeTimer = 1, kPopupTimer = 2 };
constexpr UINT kTopEdgeTimerMs = 300;
constexpr UINT kPopupTimerMs = 10;
constexpr int kTopEdgeHeight = 10;

// From kSpecialLayout to this, a split is not limited by the number of cells.
constexpr int kLastUnclampedSplit = 60;

} // namespace

// A count outside 0 to kMaxViews is brought to the nearer limit. Zero is reported and leaves a
// panel without cells.
IMRVVideoPanel::IMRVVideoPanel(int count, bool live)
    : m_requestedCount(std::clamp(count, 0, kMaxViews)), m_layout(m_requestedCount)
{
    if (m_requestedCount == 0)
        KX_REPORT_FAILURE("IMRVVideoPanel::IMRVVideoPanel");
    else if (!live)
        m_filePlayers = std::make_unique<IMRVFilePlayerThread>(m_requestedCount);
}

IMRVVideoPanel::~IMRVVideoPanel()
{
    Close();
}

bool IMRVVideoPanel::Create(int x, int y, int width, int height, HWND parent)
{
    if (!CreateWindowOf({.className = L"Panel"}, {x, y, x + width, y + height}, parent))
        return false;

    // Made in order, so that the index of a cell equals its position in m_cells, which GetViewAt
    // relies on.
    for (int index = 0; index < m_requestedCount; ++index)
        CreateCell(index, {width, height});
    m_magnifier = std::make_unique<IMRVVideoView>(*this, kMagnifierIndex);
    m_magnifier->Create(0, 0, 0, 0, Window());

    // The cells were made as large as the whole panel and get their places here. The colours
    // follow once the cells and the magnifier exist, as each of them takes its own brush.
    SetSize(width, height);
    SetColor(m_backgroundColour, m_borderColour, m_selectedColour);
    SetTimer(Window(), kTopEdgeTimer, kTopEdgeTimerMs, nullptr);
    Show(true);
    UpdateWindow(Window());
    return true;
}

void IMRVVideoPanel::CreateCell(int index, KXSize size)
{
    Cell& cell = m_cells.emplace_back();
    cell.view = std::make_unique<IMRVVideoView>(*this, index);
    cell.view->Create(0, 0, size.width, size.height, Window());
    // The player is made for the view's window, so that has to exist first.
    IMRVPlayer_Create(cell.player, cell.view->Window(), m_filePlayers.get());
    cell.view->SetPlayer(cell.player.get());
}

void IMRVVideoPanel::Close()
{
    // All streams stop first: while one draws, its cell's tools may reach into the other cells.
    for (Cell& cell : m_cells) {
        cell.view->DestroySmartSnap();
        cell.view->DisconnectPlayer();
        cell.player->Close();
    }
    // Done while m_fullScreen still exists, so that a floating side panel is docked before its
    // link is cut.
    UnlinkSidePanel(m_smartSnapLink);
    UnlinkSidePanel(m_faceComparisonLink);
    m_captures.Stop();

    // Docks the panel, which takes its window, so this comes before DestroyWindow.
    m_fullScreen.reset();
    Show(false);
    m_maximizedView = nullptr;
    m_magnifier.reset();
    for (Cell& cell : m_cells)
        cell.view->Detach();
    // The cells' windows are children and go with this one. Their views are still there to receive
    // WM_NCDESTROY and forget their handles, which is why the cells are cleared only afterwards.
    DestroyWindow();
    m_cells.clear();
}

IMRVVideoView* IMRVVideoPanel::GetView(int number) const
{
    return HasView(number) ? GetViewAt(FindViewIndex(number)) : nullptr;
}

IMRVVideoView* IMRVVideoPanel::GetViewAt(int index) const
{
    return HasView(index) ? m_cells[index].view.get() : nullptr;
}

IMRVPlayer* IMRVVideoPanel::GetPlayer(int number) const
{
    const IMRVVideoView* view = GetView(number);
    return view ? view->Player() : nullptr;
}

// If the cells at index 2 and 5 have exchanged their numbers, number 2 gives index 5. An unknown
// number gives 0, which is a real index too, so GetView tests the number beforehand.
int IMRVVideoPanel::FindViewIndex(int number) const
{
    const auto found = std::find_if(m_cells.begin(), m_cells.end(),
                                    [number](const Cell& cell) { return cell.view->Number() == number; });
    return found != m_cells.end() ? found->view->Index() : 0;
}

void IMRVVideoPanel::SetPlayMode(int number, ViewPlayMode mode)
{
    if (IMRVVideoView* view = GetView(number))
        view->SetPlayMode(mode);
}

bool IMRVVideoPanel::IsPlaying(int number) const
{
    // Kept by number, not by index, so ExchangeView has to swap these states as well.
    return HasView(number) && m_playing[number];
}

void IMRVVideoPanel::SetPlaying(int number, bool playing)
{
    if (HasView(number))
        m_playing[number] = playing;
}

void IMRVVideoPanel::StopAllAudio()
{
    for (const Cell& cell : m_cells) {
        if (cell.view->HasSound())
            cell.player->EnableAudio(false);
    }
}

int IMRVVideoPanel::SetSplitNum(int split)
{
    EnableSelectView(kAllViews, true);
    // With 16 cells, a split of 64 becomes 16. One from kSpecialLayout to 60 passes unchanged,
    // even if there are fewer cells.
    if (split < kSpecialLayout || split > kLastUnclampedSplit)
        split = std::min(split, GetViewCount());
    // Asking for the special split that is already shown changes nothing and returns 0. Once a
    // cell has ever been maximized this shortcut is off, as only ApplyLayout brings the other
    // cells back.
    if (!m_everMaximized && split == kSpecialLayout && m_layout.IsSpecial() && m_layout.ViewsPerPage() == split)
        return 0;

    m_layout.SetLayout(split);
    ApplyLayout();
    ReselectInPage();
    return 1;
}

int IMRVVideoPanel::PageDown()
{
    // On the last page nothing is laid out or selected anew, and the present page is returned.
    if (m_layout.Page() < m_layout.LastPage()) {
        m_layout.PageDown();
        ApplyLayout();
        ReselectInPage();
    }
    return m_layout.Page();
}

int IMRVVideoPanel::PageUp()
{
    EnableSelectView(kAllViews, true);
    if (m_layout.Page() > 0) {
        m_layout.PageUp();
        ApplyLayout();
        ReselectInPage();
    }
    return m_layout.Page();
}

void IMRVVideoPanel::Resize(int width, int height)
{
    // The window stays as it is over the monitor; the new size waits until it is docked.
    if (m_fullScreen) {
        m_fullScreen->SetDockedSize({width, height});
        return;
    }
    MoveWindow(0, 0, width, height);
    Arrange();
}

void IMRVVideoPanel::SetSize(int width, int height)
{
    if (m_sidePlacement == SidePlacement::None)
        return Resize(width, height);

    const auto thickness = [](const std::shared_ptr<SideLink>& link) {
        // Stays 0 without a link, so that the layout gives that side panel no room.
        int thickness = 0;
        if (link)
            link->Use([&](const SidePanel& side) { thickness = side.Thickness(); });
        return thickness;
    };
    const auto place = [](const std::shared_ptr<SideLink>& link, const KXRect& rect) {
        // The rectangle is captured by value, as the request may run on the side panel's own
        // thread after this call has returned.
        if (link)
            link->Ask([rect](SidePanel& side) { side.Place(rect); });
    };
    const SideLayout layout =
        PlaceSidePanels(m_sidePlacement, {width, height}, thickness(m_smartSnapLink), thickness(m_faceComparisonLink));
    place(m_smartSnapLink, layout.smartSnap);
    place(m_faceComparisonLink, layout.faceComparison);
    Resize(layout.video.width, layout.video.height);
}

void IMRVVideoPanel::SetFullScreen(bool on)
{
    // Also keeps a second start from replacing m_fullScreen, which would lose the docked places.
    if (on == IsFullScreen() || !Window())
        return;

    // A drag begun before the switch must not exchange cells after it, and input noted before it
    // must not allow another start.
    m_dragSource = kNoView;
    m_userInput.Forget();
    if (on) {
        // The face comparison panel cuts its strip first, so that strip runs along the whole edge
        // of the monitor; the other one is cut from what remains.
        m_fullScreen.emplace(*this,
                             std::initializer_list<std::shared_ptr<SideLink>>{m_faceComparisonLink, m_smartSnapLink});
    } else {
        // The panel's window owns the notice, so the notice goes before that window turns into a
        // child again.
        m_fullScreenNotice.reset();
        m_fullScreen.reset();
    }
    Arrange();
    for (const Cell& cell : m_cells)
        cell.view->BringPopupToTop();
    // Comes after the cells' popups have been raised, so that the notice ends up above them.
    if (on)
        m_fullScreenNotice.emplace().ShowOn(WindowRectOf(Window()), Window());

    // The keys that end full screen have to reach the panel.
    if (on) {
        SetForegroundWindow(Window());
        SetFocus(Window());
    }
}

// Fits the cells to the window's present size.
void IMRVVideoPanel::Arrange()
{
    m_layout.SetClientRect(ClientRect());
    m_layout.Relayout();
    IMRVVideoView* selected = GetView(m_selected);
    // While a cell is maximized, the selected one fills the new size. ApplyLayout would end the
    // maximized state.
    if (m_maximizedView && selected)
        MaximizeView(*selected);
    else
        ApplyLayout();
}

void IMRVVideoPanel::ApplyLayout()
{
    // Cleared before the loop, because PlaceOf gives a maximized cell the whole panel.
    m_maximizedView = nullptr;
    for (const Cell& cell : m_cells) {
        const std::optional<KXRect> place = PlaceOf(*cell.view);
        if (place)
            cell.view->ShowOver(*place);
        else
            cell.view->Show(false);
        // A cell without a place on this page is asked to stop its output, which EnableVideoOutput
        // may decline.
        EnableVideoOutput(*cell.view, place.has_value());
    }
    // The cells moved without repainting, which costs a panel of many cells more than the moves.
    RedrawWindow(Window(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void IMRVVideoPanel::MaximizeView(IMRVVideoView& view)
{
    m_maximizedView = &view;
    m_everMaximized = true;
    HideOtherViews(view);
    for (const Cell& cell : m_cells) {
        // The maximized cell gets its output in any case; another cell is touched only if it is
        // alive.
        if (cell.view.get() == &view || cell.view->IsAlive())
            EnableVideoOutput(*cell.view, cell.view.get() == &view);
    }
    view.MoveWindowRect(m_layout.ClientRect());
    view.Show(true);
    UpdateZoomView();
    SetFocus(view.Window());
}

void IMRVVideoPanel::HideOtherViews(const IMRVVideoView& view)
{
    for (const Cell& cell : m_cells) {
        if (cell.view.get() != &view && cell.view->IsVisible())
            cell.view->Show(false);
    }
}

std::optional<KXRect> IMRVVideoPanel::PlaceOf(const IMRVVideoView& view) const
{
    if (m_maximizedView == &view)
        return m_layout.ClientRect();
    const KXRect* pane = m_layout.FindPane(view.Number());
    if (!pane)
        return std::nullopt;
    // A page with a single pane gives it the whole client area, without the gap that a pane leaves
    // around itself.
    return m_layout.PageList().size() == 1 ? m_layout.ClientRect() : *pane;
}

int IMRVVideoPanel::GetMaximizedView() const
{
    const IMRVVideoView* view = m_maximizedView;
    return view ? view->Number() : kNoView;
}

void IMRVVideoPanel::EnableVideoOutput(IMRVVideoView& view, bool onScreen)
{
    // Switching on always goes through. Switching off is skipped for a synchronised group and for
    // a view that needs its video while hidden.
    if (onScreen || !(IsSynchronized() || view.NeedsHiddenVideo()))
        view.Player()->EnableVideoOutput(onScreen);
}

// The players of a synchronised group wait for each other, so none of them may stop decoding.
bool IMRVVideoPanel::IsSynchronized() const
{
    uint32_t flags = 0;
    // If the flags cannot be read, the group counts as not synchronised.
    return IMRVFilePlayerThread_GetFlags(m_filePlayers.get(), &flags) == kOk && (flags & KX_Bit(kPlayerSynchronised));
}

void IMRVVideoPanel::ReselectInPage()
{
    // Pages count from 0. With 4 cells a page, page 2 holds the numbers 8 to 11: a selection of 9
    // stays, while one of 3 becomes 8.
    const int first = m_layout.Page() * m_layout.ViewsPerPage();
    SelectView(m_selected >= first && m_selected < first + m_layout.ViewsPerPage() ? m_selected : first);
}

void IMRVVideoPanel::SelectView(int number)
{
    m_selected = HasView(number) ? number : 0;
    // Posted like a click with the left button, so that OnSelect moves the sound, repaints and
    // notifies after the caller has returned. The message carries the index, since SenderOf looks
    // cells up by that.
    if (Window())
        PostMessageW(Window(), kMsgSelectView, kLeftButton, FindViewIndex(m_selected));
}

int IMRVVideoPanel::SetColor(COLORREF background, COLORREF border, COLORREF selected)
{
    m_backgroundColour = background;
    m_borderColour = border;
    m_selectedColour = selected;

    const auto paint = [](CKXWindow& window, COLORREF colour) {
        window.SetBackground(colour);
        window.Invalidate();
    };
    for (const Cell& cell : m_cells)
        paint(*cell.view, background);
    if (m_magnifier)
        paint(*m_magnifier, background);
    m_selectionBrush.reset(CreateSolidBrush(selected));
    // The border colour is the panel's own background, which shows in the gaps between the cells.
    paint(*this, border);
    if (m_smartSnapLink)
        m_smartSnapLink->Ask([=](SidePanel& side) { side.SetColor(border, background); }, SidePanel::Request::Colours);
    return kOk;
}

int IMRVVideoPanel::EnableSelectView(int numberOrAll, bool enable)
{
    for (const Cell& cell : m_cells) {
        if (numberOrAll == kAllViews || cell.view->Number() == numberOrAll)
            cell.view->EnableMouse(enable);
    }
    return kOk;
}

int IMRVVideoPanel::EnableZoom(int number, bool enable)
{
    IMRVVideoView* view = GetView(number);
    if (!view)
        return kOk;
    view->AllowZoom(enable);
    if (!enable && GetViewCount() == 1) {
        m_layout.SetGap(1);
        view->MoveWindowRect(ClientRect());
    }
    return kOk;
}

void IMRVVideoPanel::ExchangeView(int source, int target)
{
    IMRVVideoView* const first = GetView(source);
    IMRVVideoView* const second = GetView(target);
    // A release that ends no drag arrives with kNoView as its source, and a cell dropped on itself
    // gives the same view twice. Neither changes anything.
    if (!first || !second || first == second || first->IsBusy() || second->IsBusy())
        return;

    const KXRect firstRect = WindowRectOf(first->Window(), Window());
    first->MoveWindowRect(WindowRectOf(second->Window(), Window()));
    second->MoveWindowRect(firstRect);
    // Each cell keeps its index, window and player; only place and number change hands. That
    // matches the layout, which looks panes up by number, so the next ApplyLayout leaves both
    // cells where they are now.
    first->SetNumber(target);
    second->SetNumber(source);
    // A swap in one line: the target takes the source's state and hands back its old one. If only
    // the source was playing, only the target is afterwards.
    m_playing[source] = m_playing[target].exchange(m_playing[source]);
    first->Invalidate();
    second->Invalidate();

    // The selection follows the dragged cell to its new number. With m_lastSelected set too, a
    // later click on that cell does not count as a change and leaves the sound alone.
    m_selected = m_lastSelected = target;
    m_dragSource = kNoView;
    Invalidate();
    Notify(PanelEvent::Exchanged, &source, &target);
}

void IMRVVideoPanel::SetEventCallback(PanelCallback callback, void* user)
{
    m_callback = callback;
    m_callbackUser = user;
}

void IMRVVideoPanel::Notify(PanelEvent event, void* a, void* b, void* c) const
{
    // The callers here pass addresses of local variables, so the callback must not keep them after
    // it returns.
    if (m_callback)
        m_callback(m_callbackUser, event, a, b, c);
}

// The cell hands every draw event of its player to its tools, so a kind needs no subscription of its own.
void IMRVVideoPanel::StartDraw(int number, int kind)
{
    if (IMRVVideoView* view = GetView(number))
        view->SetDrawKind(kind);
}

int IMRVVideoPanel::GetZoomView() const
{
    const IMRVVideoView* view = m_magnifier ? m_magnifier->MagnifiedView() : nullptr;
    return view ? view->Number() : kNoView;
}

void IMRVVideoPanel::UpdateZoomView()
{
    if (const IMRVVideoView* view = GetView(GetZoomView()))
        m_magnifier->SetAlive(view->IsAlive());
}

void IMRVVideoPanel::SetZoomView(int number)
{
    IMRVVideoView* view = GetView(number);
    if (!view)
        return;
    // Two players must not draw into one window.
    if (number != GetZoomView())
        ClearZoomView(GetZoomView());
    m_magnifier->SetMagnifiedView(view);
    view->Player()->SetExtraWindow(m_magnifier->Window());
    UpdateZoomView();
}

void IMRVVideoPanel::ClearZoomView(int number)
{
    // Other numbers are ignored, as only the magnified cell's player has the magnifier as its
    // extra window.
    if (HasView(number) && number == GetZoomView())
        GetPlayer(number)->SetExtraWindow(nullptr);
}

IMRVVideoView* IMRVVideoPanel::FindPtzView(int ptz) const
{
    const auto found = std::find_if(m_cells.begin(), m_cells.end(),
                                    [ptz](const Cell& cell) { return cell.view->Fisheye().Ptz() == ptz; });
    return found != m_cells.end() ? found->view.get() : nullptr;
}

void IMRVVideoPanel::FisheyeUpdateView(int ptz)
{
    const IMRVVideoView* master = FindPtzView(kFisheyePtz);
    if (master)
        master->Fisheye().SetFisheyeBoxShown(kFisheyePtz, false);
    for (const Cell& cell : m_cells) {
        FisheyeLink& link = cell.view->Fisheye();
        const int own = link.Ptz();
        // Asked for kFisheyePtz, this marks the whole group. Asked for 2, it marks the cells that
        // show 2 and the fisheye itself.
        const bool marked = link.IsInGroup() && (ptz == kFisheyePtz || own == ptz || own == kFisheyePtz);
        link.ShowNumbers(marked);
        if (master && marked && IsPtzNumber(own))
            master->Fisheye().SetFisheyeBoxShown(own, true);
    }
}

void IMRVVideoPanel::ShowFisheyeNumbers()
{
    for (const Cell& cell : m_cells)
        cell.view->Fisheye().ShowNumbers(cell.view->Fisheye().IsInGroup());
}

void IMRVVideoPanel::SetFisheyePtzPoint(int ptz, KXPoint units)
{
    if (const IMRVVideoView* master = FindPtzView(kFisheyePtz))
        master->Fisheye().SetBoxPoint(ptz, units);
}

void IMRVVideoPanel::LinkSmartSnapPanel(SidePanel* panel)
{
    LinkSidePanel(m_smartSnapLink, panel, [this](SidePanel* side) {
        // The cast gives null for a side panel that does not display such records, and for the
        // null that comes when the link is cut.
        m_captures.LinkSnapshots(dynamic_cast<RecordDisplay<ISmartInfo>*>(side));
    });
}

void IMRVVideoPanel::LinkFaceComparisonPanel(SidePanel* panel)
{
    LinkSidePanel(m_faceComparisonLink, panel, [this](SidePanel* side) {
        m_captures.LinkComparisons(dynamic_cast<RecordDisplay<IFaceCompareInfo>*>(side));
    });
}

void IMRVVideoPanel::LinkSidePanel(std::shared_ptr<SideLink>& slot, SidePanel* panel,
                                   const std::function<void(SidePanel*)>& feed)
{
    // A link to the same side panel is kept. For another one, or for null, the old link is cut
    // before a new one is tied.
    if (!slot || !slot->Ties(panel)) {
        UnlinkSidePanel(slot);
        // The side panel's thread may cut the link at any time, and then takes the side panel from the feed.
        if (panel)
            slot = SideLink::Tie(*panel, [feed] { feed(nullptr); });
    }
    if (!slot)
        return;
    // Within the use, so that a cut, which waits for it, comes after.
    slot->Use([&](SidePanel& side) {
        feed(&side);
        side.Ask([border = m_borderColour,
                  background = m_backgroundColour](SidePanel& asked) { asked.SetColor(border, background); },
                 SidePanel::Request::Colours);
    });
}

void IMRVVideoPanel::UnlinkSidePanel(std::shared_ptr<SideLink>& slot)
{
    // The slot is emptied first, so that the panel no longer finds the link while it is being
    // released and cut.
    const std::shared_ptr<SideLink> link = std::exchange(slot, nullptr);
    if (!link)
        return;
    // Has to precede the cut, after which the side panel is no longer docked.
    if (m_fullScreen)
        m_fullScreen->Release(*link);
    link->Cut();
}

int IMRVVideoPanel::SetSmartSnapshotPath(const char* folder)
{
    // Worked out before the lock is taken. A null or unusable folder fails here and leaves the
    // former folders in force.
    const auto folders = folder ? SnapshotFolders::FromFaceFolder(folder) : std::nullopt;
    if (!folders)
        return kFailed;
    const CKXGuard guard(m_folderLock);
    m_snapshotFolders = *folders;
    return kOk;
}

SnapshotFolders IMRVVideoPanel::GetSnapshotFolders() const
{
    const CKXGuard guard(m_folderLock);
    // Returns a copy made under the lock, so the caller's folders do not change when new ones are
    // set.
    return m_snapshotFolders;
}

LRESULT IMRVVideoPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); break;
    case WM_KEYDOWN: OnKeyDown(wParam); break;
    case WM_SYSKEYDOWN: // how Alt arrives
        OnKeyDown(wParam);
        // Passed on as well, so that Windows still does its own part for Alt and the keys pressed
        // with it.
        return CKXWindow::WindowProc(message, wParam, lParam);
    case WM_TIMER: wParam == kTopEdgeTimer ? ReportMouseAtTop() : FollowPopups(); break;
    case WM_LBUTTONUP: OnLeftButtonUp(SenderOf(lParam)); break;
    case WM_RBUTTONUP: PostToHost(kMsgHostRightButtonUp); break;
    case kMsgSelectView: OnSelect(SenderOf(lParam), PanelButton(wParam != kLeftButton)); break;
    // The magnifier is no cell, so a double click on it counts for the cell that it magnifies.
    case kMsgDoubleClick: OnDoubleClick(lParam == kMagnifierIndex ? GetView(GetZoomView()) : SenderOf(lParam)); break;
    case kMsgHover: ShowHoverBar(SenderOf(lParam), wParam != 0); break;
    case kMsgStreamSlow: OnStreamSlow(int(wParam)); break;
    default: return CKXWindow::WindowProc(message, wParam, lParam);
    }
    return 0;
}

// Null for the magnifier, and for the point of a release in the gap between the cells.
IMRVVideoView* IMRVVideoPanel::SenderOf(LPARAM index) const
{
    return index >= 0 && index < kMaxViews ? GetViewAt(int(index)) : nullptr;
}

// The cells cover all but the gaps, so the selected pane's colour shows as a frame around it.
void IMRVVideoPanel::OnPaint()
{
    const PaintDC dc(Window());
    FillRect(dc, ClientRect(), Background());
    if (const KXRect* pane = m_layout.FindPane(m_selected)) {
        // With a gap of 3, the frame reaches 2 beyond the pane and leaves a line of 1 in the
        // border colour. The limit of 0 keeps a panel without gaps from shrinking the pane. A
        // single cell has black around it, as there is nothing to tell it from.
        FillRect(dc, pane->Inflated(std::max(m_layout.Gap() - 1, 0)),
                 GetViewCount() > 1 ? m_selectionBrush.get() : BlackBrush());
    }
}

bool IMRVVideoPanel::RequestFullScreen(bool on)
{
    // Take stands last, so that the noted input is asked for only when full screen would really
    // start, not when it ends or is on already.
    if (on && !IsFullScreen() && Window() && !m_userInput.Take(KX_GetTickMs())) {
        KX_Log("Full screen starts only on the user's click or key in the control\n");
        return false;
    }
    SetFullScreen(on);
    return true;
}

void IMRVVideoPanel::NoteUserInput()
{
    m_userInput.Note(KX_GetTickMs());
}

// The keys that leave full screen allow no start: a page could start it again at once.
void IMRVVideoPanel::OnKeyDown(WPARAM key)
{
    if (key == VK_MENU || key == VK_ESCAPE || key == VK_LWIN || key == VK_RWIN || key == VK_F5)
        SetFullScreen(false);
    else
        NoteUserInput();
}

void IMRVVideoPanel::ReportMouseAtTop()
{
    int atTop = 1;
    // Rows 0 to 9 count as the top edge, and x is not looked at. The event comes again with every
    // tick while the cursor stays there.
    if (const int y = CursorIn(Window()).y; y >= 0 && y < kTopEdgeHeight)
        Notify(PanelEvent::MouseAtTop, &atTop);
}

void IMRVVideoPanel::WatchPopups()
{
    // Calling this again only restarts the timer. It runs until FollowPopups finds no cell
    // rendering.
    SetTimer(Window(), kPopupTimer, kPopupTimerMs, nullptr);
}

void IMRVVideoPanel::FollowPopups()
{
    bool anyRendering = false;
    for (const Cell& cell : m_cells) {
        cell.view->FollowPopup();
        anyRendering |= cell.view->IsRendering();
    }
    if (!anyRendering)
        KillTimer(Window(), kPopupTimer);
    else if (m_layout.PageList().size() > 1)
        HideCoveredViews();
}

// Their popups would show through a cell that fills the panel.
void IMRVVideoPanel::HideCoveredViews()
{
    const KXRect whole = ClientRect();
    const auto covering = std::find_if(m_cells.begin(), m_cells.end(), [&](const Cell& cell) {
        return cell.view->IsVisible() && cell.view->ClientRect() == whole;
    });
    // In an empty panel, a visible cell without size would count as covering it.
    if (covering != m_cells.end() && !whole.IsEmpty())
        HideOtherViews(*covering->view);
}

void IMRVVideoPanel::OnSelect(IMRVVideoView* view, PanelButton button)
{
    m_dragSource = kNoView;
    if (!view)
        return;

    m_hoverBar.Collapse();
    // Keeps the hover bar away until the button goes up.
    m_mouseSelecting = true;
    m_selected = view->Number();
    Invalidate();
    if (button == kLeftButton)
        m_dragSource = m_selected;
    if (m_selected != m_lastSelected)
        MoveSoundTo(*view);
    // Set only now, as MoveSoundTo finds the previous cell through it.
    m_lastSelected = m_selected;

    int number = m_selected;
    Notify(PanelEvent::Selected, &number, &button);
}

void IMRVVideoPanel::MoveSoundTo(IMRVVideoView& view)
{
    // A cell without sound silences the whole panel, instead of leaving the previous cell audible.
    if (!view.HasSound())
        return StopAllAudio();
    if (IMRVPlayer* previous = GetPlayer(m_lastSelected))
        previous->EnableAudio(false);
    view.Player()->EnableAudio(true);
}

// A drag ends twice: in its own cell, as the cursor leaves that, and in the cell where the button goes up.
void IMRVVideoPanel::OnLeftButtonUp(IMRVVideoView* view)
{
    PostToHost(kMsgHostLeftButtonUp);
    m_mouseSelecting = false;
    for (const Cell& cell : m_cells)
        cell.view->EndDrag();
    if (!view)
        return;

    int target = view->Number();
    Notify(PanelEvent::ButtonUp, &target);
    // The first of the two ends has the dragged cell itself as its target. ExchangeView then
    // returns early and keeps m_dragSource, so the second end can still make the exchange.
    if (m_exchangeEnabled)
        ExchangeView(m_dragSource, target);
}

void IMRVVideoPanel::OnDoubleClick(IMRVVideoView* view)
{
    if (!view)
        return;
    if (m_doubleClickFullScreen) {
        SendMessageW(view->Window(), kMsgViewFullScreen, IsFullScreen() ? kLeaveFullScreen : kEnterFullScreen, 0);
        return;
    }
    if (!view->IsZoomAllowed())
        return;

    int number = m_selected = view->Number();
    // Read before either branch below, as both change m_maximizedView.
    int maximize = m_maximizedView == nullptr;
    PostToHost(kMsgHostMaximize, maximize ? kViewMaximized : kViewRestored, number);
    if (maximize) {
        MaximizeView(*view);
    } else {
        // The button is still down, and goes up over whichever cell comes back under it.
        m_dragSource = kNoView;
        ApplyLayout();
    }
    Notify(PanelEvent::Maximized, &number, &maximize);
}

void IMRVVideoPanel::ShowHoverBar(IMRVVideoView* view, bool show)
{
    if (!show)
        m_hoverBar.Hide();
    else if (view && !m_mouseSelecting)
        m_hoverBar.ShowOver(view->Window(), m_layout.Gap());
}

void IMRVVideoPanel::OnStreamSlow(int number)
{
    PostToHost(kMsgHostStreamSlow, number);
    Notify(PanelEvent::StreamSlow, &number);
}

void IMRVVideoPanel::PostToHost(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The host is the parent of the window that the panel was created in. Parent() keeps that
    // window even in full screen, so these messages still arrive.
    if (const HWND host = GetParent(Parent()))
        PostMessageW(host, message, wParam, lParam);
}
