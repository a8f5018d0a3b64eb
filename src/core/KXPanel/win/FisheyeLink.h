#pragma once

#include "KXPanel/tools/FisheyeBoxes.h"
#include "kxbase/KXTime.h"

#include <atomic>
#include <mutex>

class IMRVVideoView;

// A cell's part in a fisheye group. The cell with the fisheye picture is linked to itself and carries a box for each
// PTZ cell; dragging a box steers that cell's stream, and the stream tells where the box belongs.
// Any thread may call it. Its lock is a leaf.
class FisheyeLink final : public ViewTool {
public:
    explicit FisheyeLink(IMRVVideoView& view) : m_view(view) {}

    void Link(const IMRVVideoView* fisheye, int ptz);
    int Ptz() const { return m_ptz; }
    bool IsInGroup() const { return Ptz() == kFisheyePtz || IsPtzNumber(Ptz()); }

    // The cell's number, or its boxes, show for five seconds.
    void ShowNumbers(bool show);
    void SetFisheyeBoxShown(int ptz, bool shown);
    void SetBoxPoint(int ptz, KXPoint units);

private:
    void OnMouseDown(KXPoint point) override;
    void OnMouseDrag(const MouseDrag& drag) override;
    void OnMouseUp(KXPoint point) override;
    void OnTick() override { SendMovedBox(); }
    void OnReset() override;
    void OnDraw(KXEvent code, const void* data, const KXShowDrawInfo& info) override;
    bool NeedsHiddenVideo() const override { return IsInGroup(); }

    bool HasBoxes() const { return m_fisheye == &m_view; }
    void SendMovedBox();
    void DrawOverlay(const KXShowDrawInfo& info);

    IMRVVideoView& m_view;
    std::atomic<const IMRVVideoView*> m_fisheye = nullptr;
    std::atomic<int> m_ptz = kNoPtz;
    CKXTimeout m_sendTimeout; // on the window's thread

    std::mutex m_lock; // guards the rest
    FisheyeBoxes m_boxes;
    uint64_t m_numbersUntilMs = 0;
};
