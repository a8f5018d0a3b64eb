#pragma once

#include "KXPanel/tools/PipPlacement.h"
#include "KXPanel/win/KXWindow.h"
#include "kxbase/KXObject.h"

class IMRVPlayer;
class IMRVVideoView;

// Picture-in-picture: a window inside a cell, with a live player of its own. The operator moves it by its middle and
// resizes it by its border.
class IMRVPIPView final : public CKXObject, public CKXWindow {
public:
    IMRVPIPView(IMRVVideoView& cell, double ratio, int corner);
    ~IMRVPIPView() override;

    bool Create(int x, int y, int width, int height, HWND parent) override;
    // Takes its place in the cell's present size.
    void FollowCell();

    int Start(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey);
    int Stop();
    // Takes over the cell's display mode.
    void UpdateDisplayMode();

private:
    struct Drag {
        Edges zone;
        KXPoint last; // in the cell
    };

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    KXPoint InCell(KXPoint point) const;
    void OnPaint();
    void OnLeftButtonDown(KXPoint inCell);
    void OnMouseMove(KXPoint inCell);
    void ShowZoneCursor() const;

    IMRVVideoView& m_cell;
    PipPlacement m_placement;
    std::unique_ptr<IMRVPlayer> m_player;
    std::optional<Drag> m_drag;
    bool m_stopped = true;
    bool m_paintedOnce = false;
};
