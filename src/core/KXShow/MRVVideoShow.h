#pragma once

#include "KXMedia/KXFrame.h"
#include "KXShow/MRVShowView.h"
#include "kxbase/KXThread.h"

#include <map>
#include <set>

// Keeps the newest frame that it is given, and draws it into its windows on a worker of the show pool.
// Lock order: the show's lock, then the frame lock or whatever the draw events' subscribers take.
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

private:
    // The planes of the last NV12 picture, which its sender only lends.
    struct NV12Copy {
        std::vector<uint8_t> y;
        std::vector<uint8_t> uv;
        PlanarPicture picture;
    };

    IMRVShowView* FindView(KXWindowHandle window) const;
    // Calls action(view) under the show's lock and gives its result, or kNotFound.
    template <class Action>
    int WithView(KXWindowHandle window, Action action);
    void PublishViewStates();

    void WorkerEntry(const CKXMessageT* message, uint64_t tick, int* wait);
    void DrawLatestFrame();
    void UpdateSmartOverlay(CPacket* smartPacket);
    void DrawWaitingViews();
    int DrawViews();
    int DrawView(IMRVShowView& view);
    std::optional<PlanarPicture> LastPicture() const;
    ShowRenderer& EnsureRenderer(KXWindowHandle window, PictureKind kind);

    ShowDevice& m_device;
    const std::shared_ptr<CKXThreadPool> m_pool;
    const KXPtr<IKXShowDrawOSD> m_smartOverlay;
    IKXSignal m_signal;

    CKXMutex m_frameLock;
    CKXFrame m_pendingFrame;

    CKXMutex m_showLock; // guards what follows, and all drawing
    std::vector<std::unique_ptr<IMRVShowView>> m_views;
    // A renderer outlives its view, so that a window that is added again needs no new context.
    std::map<KXWindowHandle, std::unique_ptr<ShowRenderer>> m_renderers;
    // Those that missed a picture while their renderer was being prepared. A paused stream sends no other.
    std::set<KXWindowHandle> m_waitingWindows;
    CKXFrame m_lastFrame;
    std::optional<NV12Copy> m_lastNV12; // present while the show is fed NV12
    CKXTimeout m_smartTimeout;

    // Read without the lock: for each packet by the thread that all players share, and on each pass by the worker.
    std::atomic<bool> m_empty = true;
    std::atomic<bool> m_hasEnabledView = false;
    std::atomic<bool> m_hasWaitingWindows = false;
};
