#pragma once

#include "KXMedia/KXViewInfo.h"
#include "KXPanel/NetworkCheck.h"
#include "KXPanel/PanelGeometry.h"
#include "KXPanel/ViewTool.h"
#include "KXPanel/win/CellNotice.h"
#include "KXPanel/win/OverlayPopup.h"
#include "KXPanel/win/VideoLostLogo.h"

#include <atomic>
#include <string>
#include <vector>

class CellDrawing;
class CellZoom;
class FisheyeLink;
class IMRVPIPView;
class IMRVPlayer;
class IMRVStreamSmart;
class IMRVVideoPanel;
class Magnifier;

// The index and the view number of the magnifier, which is a cell outside the layout.
inline constexpr int kMagnifierIndex = 10000;

enum class ViewPlayMode : int { Unset = -1, Live = 0, File = 1 };

// One cell of the video panel: the window that a player draws into, and the popup over it for the overlays.
// It belongs to the panel's thread, but for what starts and stops a stream, which another thread may call.
class IMRVVideoView final : public CKXObject, public CKXWindow {
public:
    IMRVVideoView(IMRVVideoPanel& panel, int index);
    ~IMRVVideoView() override;

    bool Create(int x, int y, int width, int height, HWND parent) override;
    // The popup over the cell for the overlays, of the cell's size; true when it is there.
    bool CreateOverlay();
    // Destroys the windows, and with them those of the tools. The player must have stopped.
    void Detach();

    IMRVVideoPanel& Panel() const { return m_panel; }
    // Index and view number are explained in PanelEvents.h.
    int Index() const { return m_index; }
    int Number() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    bool IsMagnifier() const { return m_index == kMagnifierIndex; }
    // The panel owns the player.
    IMRVPlayer* Player() const { return m_player; }
    void SetPlayer(IMRVPlayer* player) { m_player = player; }
    // The cell that the magnifier shows. It is on screen while it has one that shows a picture.
    IMRVVideoView* MagnifiedView() const { return m_magnifiedView; }
    void SetMagnifiedView(IMRVVideoView* view);
    // Null unless the magnifier shows this cell. Safe on any thread.
    Magnifier* LinkedMagnifier() const;

    // A stream's course: ConnectPlayer, the player's Play, StartRender; DisconnectPlayer, its Stop, ResetView.
    // The first subscribes OnDrawEvent and OnStreamPacket to the player's signals.
    void ConnectPlayer();
    void StartRender();
    void DisconnectPlayer();
    int ResetView();

    bool IsRendering() const { return m_rendering; }
    // Whether a picture is on show. A live cell loses it after ten seconds without a new one.
    bool IsAlive() const { return m_alive; }
    void SetAlive(bool alive);

    void SetPlayMode(ViewPlayMode mode) { m_playMode = mode; }
    std::string Url() const;
    void SetUrl(std::string url);
    // Changes with each SetUrl, and is never the same for two views: it tells whether a stream is still the caller's.
    uint64_t StreamSerial() const { return m_streamSerial; }
    KXViewInfo Info() const;
    void SetInfo(const KXViewInfo& info);
    // Whether the cell's sound is to play while it is selected.
    bool HasSound() const { return m_sound; }
    void SetSound(bool sound) { m_sound = sound; }
    int SmartMask() const { return m_smartMask; }
    void SetSmartMask(int mask) { m_smartMask = mask; }
    // Only stored: the player gets them from StartRender, or from the caller.
    int DisplayMode() const { return m_displayMode; }
    float DisplayRatio() const { return m_displayRatio; }
    void SetDisplayMode(int mode, float ratio);
    void SetCheckNetwork(int windowMs, int percent) { m_networkCheck.Configure(windowMs, percent); }
    int SetVideolostLogo(const char* path);

    // The stream of analytics results, whose captures go to the panel's side panels. A new one replaces the old; the
    // cell has none when it cannot be opened. The ability has a bit for each SmartKind that is taken.
    int CreateSmartSnap(const char* uri, const char* user, const char* password, bool decode);
    void StartSmartSnap();
    void StopSmartSnap();
    void DestroySmartSnap();
    void SetSmartAbility(int mask) { m_smartAbility = mask; }

    CellDrawing& Drawing() const { return m_drawing; }
    CellZoom& Zoom() const { return m_zoom; }
    FisheyeLink& Fisheye() const { return m_fisheye; }
    // Null while the cell has no picture-in-picture window. CreatePIP leaves one that exists as it is.
    IMRVPIPView* PIP() const { return m_pip.get(); }
    int CreatePIP(double ratio, int corner);
    int DeletePIP();

    int SetDrawKind(int kind);
    // Also decides whether a double click maximises the cell.
    bool IsZoomAllowed() const { return m_zoomAllowed; }
    void AllowZoom(bool allow) { m_zoomAllowed = allow; }
    void EnableMouse(bool enable) { m_mouseEnabled = enable; }
    // Forgets a held button, whose release another cell saw.
    void EndDrag();
    // A busy cell cannot be exchanged with another.
    bool IsBusy() const;
    // See ViewTool.
    bool NeedsHiddenVideo() const;

    void FollowPopup();
    void BringPopupToTop();

private:
    // The constructor adds the tools, in the order in which they are to see events.
    template <class Tool, class... Arguments>
    Tool& AddTool(Arguments&&... arguments)
    {
        m_tools.push_back(std::make_unique<Tool>(std::forward<Arguments>(arguments)...));
        return static_cast<Tool&>(*m_tools.back());
    }

    void OnDrawEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void OnStreamPacket(void* sender, KXEvent code, void* data, intptr_t param);
    void OnSmartFrame(void* sender, KXEvent code, void* data, intptr_t param);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(KXSize size);
    void OnPaint();
    void OnMouseMove(KXPoint point);
    void OnLeftButtonDown(KXPoint point);
    void OnLeftButtonUp(KXPoint point);
    void OnDoubleClick();
    void OnRightButtonUp(KXPoint point);
    void OnWheel(WPARAM wParam, KXPoint screenPoint);
    void OnTimer(UINT_PTR id);

    void NotifyStateChanged();
    void OnStateChanged();
    void HandOverlayToPlayer();
    void RunTimer(UINT_PTR id, UINT periodMs, bool run);
    void OnTick();
    void PlaceOverMagnifiedView();
    void RefreshMagnifier();
    void ReleaseButtonOutside();
    void FitToPane();
    void ReturnToPane();
    void RescaleTools(KXSize size);
    bool HoldsStillPicture() const;
    void FollowNotice();
    void PostToPanel(UINT message, WPARAM wParam, LPARAM lParam) const;

    IMRVVideoPanel& m_panel;
    const int m_index;
    std::atomic<int> m_number;
    IMRVPlayer* m_player = nullptr;
    std::atomic<IMRVVideoView*> m_magnifiedView = nullptr;
    OverlayPopup m_popup;
    VideoLostLogo m_logo;
    CellNotice m_notice;
    NetworkCheck m_networkCheck;
    std::unique_ptr<IMRVStreamSmart> m_smartStream;
    std::vector<std::unique_ptr<ViewTool>> m_tools;
    Magnifier* const m_magnifier; // only the magnifier cell has one
    CellZoom& m_zoom;
    CellDrawing& m_drawing;
    FisheyeLink& m_fisheye;
    std::unique_ptr<IMRVPIPView> m_pip;

    std::atomic<bool> m_rendering = false;
    std::atomic<bool> m_alive = false;
    std::atomic<uint64_t> m_lastPictureTick = 0;
    std::atomic<ViewPlayMode> m_playMode = ViewPlayMode::Unset;
    std::atomic<int> m_smartMask = 0;
    std::atomic<int> m_smartAbility = 0;
    std::atomic<int> m_displayMode = 0;
    std::atomic<float> m_displayRatio = 1;

    mutable CKXMutex m_textLock; // guards the next two
    std::string m_url;
    std::atomic<uint64_t> m_streamSerial = 0;
    KXViewInfo m_info;

    bool m_sound = false;
    bool m_zoomAllowed = true;
    bool m_mouseEnabled = true;
    bool m_buttonDown = false;
    KXPoint m_downPoint;
    KXPoint m_lastPoint;
    KXSize m_referenceSize; // what the tools' pixels are measured in
    bool m_fitLogged = false;
    // The cell has the picture's shape rather than its pane's.
    bool m_fitted = false;
};
