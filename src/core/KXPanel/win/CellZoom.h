#pragma once

#include "KXPanel/tools/ZoomGeometry.h"

#include <atomic>
#include <mutex>

class IMRVVideoView;

// The electronic zoom inside a cell: the wheel zooms, a drag pans.
class CellZoom final : public ViewTool {
public:
    explicit CellZoom(IMRVVideoView& view) : m_view(view) {}

    // Does nothing while the cell does not allow zooming.
    void Zoom(bool on);
    bool IsOn() const { return m_on; }

private:
    void OnMouseDrag(const MouseDrag& drag) override;
    void OnWheel(KXPoint point, int step) override;
    void OnResize(KXSize from, KXSize to) override;
    void OnReset() override { m_on = false; }

    void Show(const KXRect& zoom);
    void ResetZoom();

    IMRVVideoView& m_view;
    std::atomic<bool> m_on = false;
    KXRect m_zoom;
};

// The mouse of the magnifier cell. That shows the whole picture, and its frame the part that the source cell shows.
class Magnifier final : public ViewTool {
public:
    explicit Magnifier(IMRVVideoView& view) : m_view(view) {}

    void ResetZoom();
    // Forgets the frame without telling the player. Safe on any thread.
    void ClearFrame();
    void Wheel(int step);
    // On the drawing thread.
    void OnDrawZoomFrame(const KXShowDrawInfo& info);

private:
    void OnMouseDown(KXPoint point) override;
    void OnMouseDrag(const MouseDrag& drag) override;
    void OnMouseUp(KXPoint point) override;
    void OnRightClick(KXPoint /*point*/) override { ResetZoom(); }
    void OnWheel(KXPoint point, int step) override;
    void OnResize(KXSize from, KXSize to) override;

    // Gives the source cell's player the frame, if the change has made it another zoom than the one on show.
    template <class Change>
    void ChangeZoom(Change change);

    IMRVVideoView& m_view;
    std::mutex m_lock; // guards the rest; never held over a call to the player, which draws
    MagnifierFrame m_frame;
    KXRect m_shown;
};
