#pragma once

#include "KXCore/smart/SnapshotRecords.h"
#include "KXPanel/captures/SideLayout.h"
#include "KXPanel/captures/win/BalloonTip.h"
#include "KXPanel/captures/win/MRVSmartSnapPic.h"

// One tile of the snapshot strip: a capture's picture and its caption. It reports clicks to its parent.
class IMRVSmartSnapView final : public CKXObject, public CKXWindow {
public:
    // The style is the strip's own, which outlives the tile.
    explicit IMRVSmartSnapView(const SmartSnapStyle& style) : m_style(style) {}
    ~IMRVSmartSnapView() override { DestroyWindow(); }

    bool Create(int x, int y, int width, int height, HWND parent) override;
    int MoveWindow(int x, int y, int width, int height, bool repaint = true) override;
    void SetColor(COLORREF background);
    void SetImage(std::shared_ptr<const SharedPicture> defaultPicture)
    {
        m_picture.SetImage(std::move(defaultPicture));
    }

    // Safe on any thread.
    void SetInfo(std::shared_ptr<const ISmartInfo> info);

private:
    std::shared_ptr<const ISmartInfo> Info() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void TrackMouse();
    void OnHover(KXPoint point);
    void OnDoubleClick();

    const SmartSnapStyle& m_style;
    IMRVSmartSnapPic m_picture{true};
    BalloonTip m_tip;

    mutable CKXMutex m_infoLock;
    std::shared_ptr<const ISmartInfo> m_info;
};
