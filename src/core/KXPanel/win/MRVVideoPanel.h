#pragma once

#include "KXPanel/PanelEvents.h"
#include "KXPanel/SnapshotFolders.h"
#include "KXPanel/SplitLayout.h"
#include "KXPanel/UserGesture.h"
#include "KXPanel/captures/CaptureWorkers.h"
#include "KXPanel/win/FullScreen.h"
#include "KXPanel/win/FullScreenNotice.h"
#include "KXPanel/win/HoverBar.h"
#include "KXPanel/win/MRVVideoView.h"
#include "KXPanel/win/SideLink.h"

#include <array>
#include <optional>

class IMRVFilePlayerThread;

// The control's video area: a window that owns the cells and their players, and lays them out.
// It belongs to the thread that made its window. Operations take view numbers (see PanelEvents.h) and ignore one that
// is out of range.
class IMRVVideoPanel final : public CKXObject, public CKXWindow {
public:
    static constexpr int kMaxViews = 256;
    static constexpr int kAllViews = -1;
    static constexpr int kNoView = -1;

    // A panel that is not live has a group of file players with a common clock.
    IMRVVideoPanel(int count, bool live);
    ~IMRVVideoPanel() override;

    bool Create(int x, int y, int width, int height, HWND parent) override;
    // Stops every stream and destroys the windows. The panel has no views afterwards.
    void Close();

    // Cells. The getters give null for what is out of range.
    int GetViewCount() const { return int(m_cells.size()); }
    IMRVVideoView* GetView(int number) const;
    IMRVVideoView* GetViewAt(int index) const;
    IMRVPlayer* GetPlayer(int number) const;
    // 0 when no cell has the number.
    int FindViewIndex(int number) const;
    IMRVFilePlayerThread* GetFilePlayerGroup() const { return m_filePlayers.get(); }
    void SetPlayMode(int number, ViewPlayMode mode);
    bool IsPlaying(int number) const;
    void SetPlaying(int number, bool playing);
    void StopAllAudio();

    // Layout and pages. SetSplitNum gives 1, or 0 when nothing had to be done; paging gives the page.
    int SetSplitNum(int split);
    int PageDown();
    int PageUp();
    const CKXSplitLayout& Layout() const { return m_layout; }
    // SetSize shares the area with the side panels, and is Resize while they have no placement.
    void Resize(int width, int height);
    void SetSize(int width, int height);
    // Each start shows the notice of how to leave, and ends what the user's input before it allowed.
    void SetFullScreen(bool on);
    bool IsFullScreen() const { return m_fullScreen.has_value(); }
    // A page's request: it leaves full screen at any time, and starts it only in answer to the user's own click or key
    // in the panel, within UserGesture::kLifetimeMs, once for each input. False when that refuses the start.
    bool RequestFullScreen(bool on);
    // A click or a key of the user's in a cell or the panel, which a page cannot make.
    void NoteUserInput();
    // kNoView unless one view fills the panel.
    int GetMaximizedView() const;
    // Where the layout puts a view, in the panel's client area; nothing while it is not on the page.
    std::optional<KXRect> PlaceOf(const IMRVVideoView& view) const;
    int SetColor(COLORREF background, COLORREF border, COLORREF selected);

    // Selection and input. SelectView takes view 0 for a number out of range, and posts kMsgSelectView.
    int GetSelectedView() const { return m_selected; }
    void SelectView(int number);
    int EnableSelectView(int numberOrAll, bool enable);
    int EnableZoom(int number, bool enable);
    void EnableExchangeView(bool enable) { m_exchangeEnabled = enable; }
    void EnableDoubleClickFullScreen(bool enable) { m_doubleClickFullScreen = enable; }
    void ExchangeView(int source, int target);
    bool CanDragViews() const { return m_exchangeEnabled && !m_drawing; }
    bool WantsHover() const { return m_hoverBar.Exists(); }

    void SetEventCallback(PanelCallback callback, void* user);
    void Notify(PanelEvent event, void* a, void* b = nullptr, void* c = nullptr) const;

    // Drawing tools.
    void StartDraw(int number, int kind);
    void SetDrawing(bool drawing) { m_drawing = drawing; }

    // The magnifier is null before Create and after Close. GetZoomView is the number that it shows, or kNoView.
    IMRVVideoView* GetMagnifier() const { return m_magnifier.get(); }
    int GetZoomView() const;
    void UpdateZoomView();
    // Makes the magnifier show a view.
    void SetZoomView(int number);
    // Takes the magnifier's window from the player of the view that it shows. The magnifier keeps the view, and
    // SetZoomView gives the window back once the view plays again.
    void ClearZoomView(int number);

    // The fisheye group (see FisheyeLink), by PTZ number. Safe on any thread while the panel is open.
    IMRVVideoView* FindPtzView(int ptz) const;
    // Marks one PTZ cell and its box for a while, or with kFisheyePtz all of them.
    void FisheyeUpdateView(int ptz);
    void ShowFisheyeNumbers();
    void SetFisheyePtzPoint(int ptz, KXPoint units);

    // Side panels, which this control or another owns, maybe on another thread (see SideLink). The caller keeps the
    // side panel alive for the call; the link lasts until either closes or another side panel of the kind is linked.
    void LinkSmartSnapPanel(SidePanel* panel);
    void LinkFaceComparisonPanel(SidePanel* panel);
    int SetSmartSnapshotPath(const char* folder);
    // These two are safe on any thread.
    SnapshotFolders GetSnapshotFolders() const;
    CaptureWorkers& Captures() { return m_captures; }

    // For a cell that begins to render: the overlay popups follow their cells until none does any more.
    void WatchPopups();

private:
    struct Cell {
        std::unique_ptr<IMRVVideoView> view;
        std::unique_ptr<IMRVPlayer> player;
    };

    bool HasView(int number) const { return number >= 0 && number < GetViewCount(); }
    void CreateCell(int index, KXSize size);
    void Arrange();
    void ApplyLayout();
    void MaximizeView(IMRVVideoView& view);
    void HideOtherViews(const IMRVVideoView& view);
    void EnableVideoOutput(IMRVVideoView& view, bool onScreen);
    bool IsSynchronized() const;
    void ReselectInPage();
    // The feed hands the side panel to the threads that fill it, or takes it from them with null.
    void LinkSidePanel(std::shared_ptr<SideLink>& slot, SidePanel* panel, const std::function<void(SidePanel*)>& feed);
    void UnlinkSidePanel(std::shared_ptr<SideLink>& slot);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    IMRVVideoView* SenderOf(LPARAM index) const;
    void OnPaint();
    void OnKeyDown(WPARAM key);
    void ReportMouseAtTop();
    void FollowPopups();
    void HideCoveredViews();
    void OnSelect(IMRVVideoView* view, PanelButton button);
    void MoveSoundTo(IMRVVideoView& view);
    void OnLeftButtonUp(IMRVVideoView* view);
    void OnDoubleClick(IMRVVideoView* view);
    void ShowHoverBar(IMRVVideoView* view, bool show);
    void OnStreamSlow(int number);
    void PostToHost(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    const int m_requestedCount;
    std::unique_ptr<IMRVFilePlayerThread> m_filePlayers;
    std::vector<Cell> m_cells;
    std::unique_ptr<IMRVVideoView> m_magnifier;
    std::array<std::atomic<bool>, kMaxViews> m_playing{};

    CKXSplitLayout m_layout;
    std::atomic<IMRVVideoView*> m_maximizedView = nullptr;
    bool m_everMaximized = false;
    std::optional<FullScreen> m_fullScreen;
    std::optional<FullScreenNotice> m_fullScreenNotice;
    UserGesture m_userInput;

    COLORREF m_backgroundColour = 0x313131;
    COLORREF m_borderColour = 0x000000;
    COLORREF m_selectedColour = 0x00FF00;
    GdiObject<HBRUSH> m_selectionBrush;

    int m_selected = 0;
    int m_lastSelected = kNoView; // the one whose sound may be on
    int m_dragSource = kNoView;
    bool m_mouseSelecting = false;
    bool m_exchangeEnabled = false;
    bool m_doubleClickFullScreen = false;
    bool m_drawing = false;
    HoverBar m_hoverBar;

    PanelCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;

    std::shared_ptr<SideLink> m_smartSnapLink;
    std::shared_ptr<SideLink> m_faceComparisonLink;
    const SidePlacement m_sidePlacement = SidePlacement::None;
    mutable CKXMutex m_folderLock;
    SnapshotFolders m_snapshotFolders;
    CaptureWorkers m_captures;
};
