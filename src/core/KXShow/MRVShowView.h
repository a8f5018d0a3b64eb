#pragma once

#include "KXShow/PicturePlacement.h"
#include "KXShow/ShowDevice.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXTime.h"

// One window of a show, with its display settings. The show's state lock guards `settings`; the rest belongs to the
// thread that draws, which draws with a copy of the settings taken as the draw began. A draw holds the window's own
// lock, which the show takes as it lets go of the view, so that no draw goes on in a window that its owner may destroy.
class IMRVShowView final : public CKXObject {
public:
    struct Settings {
        bool enabled = true;
        bool smartDraw = false;
        bool directOverlay = false;
        KXRect zoom;
        std::optional<DisplayAspect> aspect; // the picture is stretched until one is set
        KXWindowHandle overlayWindow = nullptr;
    };

    // The show is only named in the draw events. The smart overlay may be null.
    IMRVShowView(IKXShow& show, ShowDevice& device, IKXShowDrawOSD* smartOverlay, KXWindowHandle window);

    KXWindowHandle Window() const { return m_window; }
    // Waits for a draw into the window that is under way, and lets none begin after it.
    void Remove();
    // Whether a view that the renderer made no picture with may still be drawn, and whether the page has been told.
    bool CannotDraw() const { return m_cannotDraw; }
    void SetCannotDraw(bool cannotDraw) { m_cannotDraw = cannotDraw; }
    IKXSignal& DrawSignal() { return m_drawSignal; }

    // Where the whole picture lies in the window, for the renderer and the smart overlay alike, as the draw under way
    // has it.
    KXRect PlacePicture(const KXShowDrawInfo& info) const;
    // Draws the picture and then, unless that failed, the overlays; kNotFound once the view is removed.
    int Draw(ShowRenderer& renderer, const PlanarPicture& picture, float frameRate, const Settings& drawn);

    // How often the drawing thread has made the window's renderer again after a failure, and when it is to next.
    struct RendererAttempts {
        int made = 0;
        uint64_t retryTick = 0; // 0: none is due
    };

    Settings settings;
    RendererAttempts rendererAttempts; // guarded by the show's state lock

private:
    KXShowDrawInfo PrepareDrawInfo(KXSize picture) const;
    int DrawPictureAndOverlay(ShowRenderer& renderer, const PlanarPicture& picture, float frameRate);
    // False once a subscriber has removed the view.
    bool DrawOverlay(const KXShowDrawInfo& info);

    IKXShow& m_show;
    ShowDevice& m_device;
    IKXShowDrawOSD* const m_smartOverlay;
    const KXWindowHandle m_window;
    const std::unique_ptr<OverlaySurface> m_surface;
    IKXSignal m_drawSignal;
    CKXTimeout m_overlayThrottle;
    Settings m_drawn;

    CKXMutex m_windowLock; // held for one draw into the window
    bool m_removed = false;
    std::atomic<bool> m_removing = false;
    std::atomic<bool> m_cannotDraw = false;
};
