#pragma once

#include "KXPanel/win/KXWindow.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"

namespace Gdiplus {
class Image;
}

// A window that shows one JPEG. It sends its parent kMsgTileClick and kMsgDoubleClick, for the mouse and for touch.
class IMRVSmartSnapPic final : public CKXObject, public CKXWindow {
public:
    // With `hoverFrame`, a picture under the mouse is framed.
    explicit IMRVSmartSnapPic(bool hoverFrame) : m_hoverFrame(hoverFrame) {}
    ~IMRVSmartSnapPic() override { DestroyWindow(); }

    bool Create(int x, int y, int width, int height, HWND parent) override;
    // Safe on any thread. Without a JPEG the default picture shows.
    void SetFrame(KXPtr<CPacket> jpeg);
    void SetImage(std::shared_ptr<Gdiplus::Image> defaultPicture);

private:
    KXPtr<CPacket> Frame() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void UpdateHover();
    bool IsSecondTap();

    const bool m_hoverFrame;
    bool m_hovered = false;
    CKXTimeout m_doubleTap;
    std::shared_ptr<Gdiplus::Image> m_defaultPicture;

    mutable CKXMutex m_frameLock;
    KXPtr<CPacket> m_frame;
};

// Null for a path that is absent, empty or too long. A file that cannot be read gives a picture that draws nothing.
std::shared_ptr<Gdiplus::Image> LoadDefaultPicture(const char* path);
