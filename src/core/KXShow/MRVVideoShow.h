#pragma once

#include "KXMedia/KXFrame.h"
#include "KXShow/MRVShowView.h"
#include "kxbase/KXThread.h"

#include <map>
#include <set>

// Keeps the newest frame that it is given, and draws it into its windows on a worker of the show pool.
// A draw takes long (SwapBuffers above all), and the page's thread calls most of what follows, so two locks split the
// work: the drawing thread holds m_drawLock for a whole draw, and everyone holds m_stateLock only for a short change of
// the views, their settings or the pictures. A draw works on shared copies of what it needs, so a view or renderer
// that goes meanwhile lives until that draw ends. Lock order: m_drawLock, m_stateLock, the frame lock; the draw events'
// subscribers are called with m_drawLock alone.
class IMRVVideoShow final : public IKXShow {
public:
    // Without a pool the show refuses every window. The device outlives the show; the smart overlay may be null.
    IMRVVideoShow(ShowDevice& device, std::shared_ptr<CKXThreadPool> pool, KXPtr<IKXShowDrawOSD> smartOverlay);
    ~IMRVVideoShow() override;

    int AddView(KXWindowHandle window) override;
    int RemoveView(KXWindowHandle window) override;
    int Connect(KXWindowHandle window, void* user, KXSignalCallback callback) override;
    int Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback) override;
    int PutFrame(const CKXFrame* frame) override;
    int ShowNV12(const KXPictureNV12& picture) override;
    int Refresh(KXWindowHandle window) override;
    int EnableView(KXWindowHandle window, bool enable) override;
    int SetZoomRect(KXWindowHandle window, const KXRect* zoom) override;
    int EnableSmartDraw(KXWindowHandle window, bool enable) override;
    int SetDisplayMode(KXWindowHandle window, int mode, float ratio) override;
    int SetDirectOverlay(KXWindowHandle window) override;
    int SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay) override;
    bool IsEmpty() const override { return m_empty; }
    bool HasEnabledView() const override { return m_hasEnabledView; }
    bool CanDraw(KXWindowHandle window) const override;

    // Until every show that was let go has ended, or the time has run out. False when it has.
    static bool WaitForEndingShows(int milliseconds);

protected:
    // A draw or a renderer's preparation may be under way, so the show's worker ends the show once they are done, and
    // whoever let go goes on.
    void FinalRelease() override;

private:
    // The planes of an NV12 picture, which its sender only lends.
    struct NV12Copy {
        std::vector<uint8_t> y;
        std::vector<uint8_t> uv;
        PlanarPicture picture;
    };

    // The last picture, held for as long as a draw uses it.
    struct ShownPicture {
        CKXFrame frame;
        std::shared_ptr<const NV12Copy> nv12;
        PlanarPicture planes;
        float frameRate = 0;
    };

    // One window's part of a draw.
    struct ViewDraw {
        std::shared_ptr<IMRVShowView> view;
        std::shared_ptr<ShowRenderer> renderer;
        IMRVShowView::Settings settings;
    };

    IMRVShowView* FindView(KXWindowHandle window) const;
    std::shared_ptr<IMRVShowView> SharedView(KXWindowHandle window) const;
    // Calls action(view) under the state lock and gives its result, or kNotFound.
    template <class Action>
    int WithView(KXWindowHandle window, Action action);
    void PublishViewStates();
    void AskForRedraw(KXWindowHandle window);

    void WorkerEntry(const CKXMessageT* message, uint64_t tick, int* wait);
    void DrawLatestFrame();
    void UpdateSmartOverlay(CPacket* smartPacket);
    void DrawAskedViews();
    // Into one window, or into every window with a null one. The caller holds m_drawLock.
    int DrawViews(KXWindowHandle only);
    std::optional<ShownPicture> LastPicture() const;
    // With m_stateLock held. A renderer of the other kind goes to `retired`, as deleting it waits for its worker.
    int PrepareDraw(const std::shared_ptr<IMRVShowView>& view, PictureKind kind, std::vector<ViewDraw>& draws,
                    std::vector<std::shared_ptr<ShowRenderer>>& retired);
    std::shared_ptr<ShowRenderer> EnsureRenderer(KXWindowHandle window, PictureKind kind,
                                                 std::vector<std::shared_ptr<ShowRenderer>>& retired);
    std::shared_ptr<ShowRenderer> RemakeFailedRenderer(IMRVShowView& view, PictureKind kind,
                                                       std::vector<std::shared_ptr<ShowRenderer>>& retired);
    void DropRenderersOfGoneWindows();

    ShowDevice& m_device;
    const std::shared_ptr<CKXThreadPool> m_pool;
    const KXPtr<IKXShowDrawOSD> m_smartOverlay;
    IKXSignal m_signal;

    CKXMutex m_frameLock;
    CKXFrame m_pendingFrame;

    CKXMutex m_drawLock; // the page's thread never takes it
    CKXTimeout m_smartTimeout;

    mutable CKXMutex m_stateLock; // guards what follows
    std::vector<std::shared_ptr<IMRVShowView>> m_views;
    // A renderer outlives its view until its window is gone, so that a window that is added again needs no new
    // context.
    std::map<KXWindowHandle, std::shared_ptr<ShowRenderer>> m_renderers;
    // Windows to draw again: asked for, or missed a picture while their renderer was being prepared, as a paused
    // stream sends no other.
    std::set<KXWindowHandle> m_redraws;
    CKXFrame m_lastFrame;
    std::shared_ptr<const NV12Copy> m_lastNV12; // present while the show is fed NV12

    // Read without the lock: for each packet by the thread that all players share, and on each pass by the worker.
    std::atomic<bool> m_empty = true;
    std::atomic<bool> m_hasEnabledView = false;
    std::atomic<bool> m_hasRedraws = false;
    std::atomic<bool> m_hasParkedRenderers = false; // renderers whose window has no view
};
