#pragma once

#include "KXPanel/win/KXWindow.h"
#include "KXPanel/win/SharedPicture.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"

#include <optional>

// A window that shows one JPEG. It sends its parent kMsgTileClick and kMsgDoubleClick, for the mouse and for touch.
class IMRVSmartSnapPic final : public CKXObject, public CKXWindow {
public:
    // With `hoverFrame`, a picture under the mouse is framed.
    explicit IMRVSmartSnapPic(bool hoverFrame) : m_hoverFrame(hoverFrame) {}
    ~IMRVSmartSnapPic() override { DestroyWindow(); }

    bool Create(int x, int y, int width, int height, HWND parent) override;
    // Safe on any thread, which decodes it. Without a JPEG the default picture shows.
    void SetFrame(KXPtr<CPacket> jpeg);
    void SetImage(std::shared_ptr<const SharedPicture> defaultPicture);

private:
    KXPtr<CPacket> Frame() const;
    // Null also while the frame's picture is refused or does not decode: it then shows nothing.
    std::shared_ptr<const SharedPicture> FramePicture() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void UpdateHover();
    bool IsSecondTap();

    const bool m_hoverFrame;
    bool m_hovered = false;
    CKXTimeout m_doubleTap;
    std::shared_ptr<const SharedPicture> m_defaultPicture;

    mutable CKXMutex m_frameLock;
    KXPtr<CPacket> m_frame;
    std::shared_ptr<const SharedPicture> m_framePicture;
};

// Nothing for a path that is absent, empty or too long. A file that cannot be read, or a picture that is refused,
// gives no picture, and a tile then draws none.
std::optional<std::shared_ptr<const SharedPicture>> LoadDefaultPicture(const char* path);
