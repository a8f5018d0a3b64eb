#pragma once

#include "KXShow/win/Gdi.h"
#include "KXShow/win/GlPictureProgram.h"
#include "kxbase/KXThread.h"

// Draws I420 or NV12 pictures into a window with OpenGL. A worker of its own makes and deletes the context, so that
// the shows which share a drawing thread do not wait for that. The context is current only during a call.
class MRVOpenglPlayer final : public CKXObject, public ShowRenderer {
public:
    MRVOpenglPlayer(HWND window, PictureKind kind);
    ~MRVOpenglPlayer() override;

    PictureKind Kind() const override { return m_kind; }
    bool IsReady() const override { return m_ready; }
    bool HasFailed() const override { return m_ready && !m_program; }
    int Draw(const PlanarPicture& picture, KXSize window, const KXRect& placement) override;

private:
    void WorkerProc(const CKXMessageT* message, uint64_t tick, int* wait);
    void Prepare();
    bool InitContext();
    void DeleteContext();
    void FollowWindow();
    void TakeDC();

    struct WindowPlace {
        KXRect screenRect;
        HWND root = nullptr;
        bool operator==(const WindowPlace&) const = default;
    };
    static WindowPlace PlaceOf(HWND window);

    const HWND m_window;
    const PictureKind m_kind;
    const std::shared_ptr<CKXMutex> m_contextLock; // shared by the window's renderers

    // The worker writes these before it sets m_ready; then it takes the DC anew for a draw that finds the window moved.
    std::optional<KeptWindowDC> m_dc;
    WindowPlace m_place;
    HGLRC m_context = nullptr;
    std::unique_ptr<GlPictureProgram> m_program; // null without shaders
    std::atomic<bool> m_ready = false;

    CKXEvent m_contextDeleted{true};
    CKXEvent m_dcTaken{true};
    CKXThreadWorker m_worker{{}, 0, kLevelPool};
};
