#pragma once

#include "KXShow/PicturePlacement.h"
#include "KXShow/ShowDevice.h"
#include "kxbase/KXTime.h"

// One window of a show, with its display settings. The show's state lock guards `settings`; the rest belongs to the
// thread that draws, which draws with a copy of the settings taken as the draw began.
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
    // Set when the show lets go of it, maybe while it is being drawn.
    void MarkRemoved() { m_removed = true; }
    bool IsRemoved() const { return m_removed; }
    IKXSignal& DrawSignal() { return m_drawSignal; }

    // Where the whole picture lies in the window, for the renderer and the smart overlay alike, as the draw under way
    // has it.
    KXRect PlacePicture(const KXShowDrawInfo& info) const;
    // Draws the picture and then, unless that failed, the overlays.
    int Draw(ShowRenderer& renderer, const PlanarPicture& picture, float frameRate, const Settings& drawn);

    Settings settings;

private:
    KXShowDrawInfo PrepareDrawInfo(KXSize picture) const;
    void DrawOverlay(const KXShowDrawInfo& info);

    IKXShow& m_show;
    ShowDevice& m_device;
    IKXShowDrawOSD* const m_smartOverlay;
    const KXWindowHandle m_window;
    const std::unique_ptr<OverlaySurface> m_surface;
    IKXSignal m_drawSignal;
    CKXTimeout m_overlayThrottle;
    Settings m_drawn;
    std::atomic<bool> m_removed = false;
};
