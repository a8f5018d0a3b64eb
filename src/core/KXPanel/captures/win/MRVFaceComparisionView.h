#pragma once

#include "KXCore/smart/SnapshotRecords.h"
#include "KXPanel/captures/win/MRVSmartSnapPic.h"

// One row of the face-comparison list: the captured face, how well it matches, and the face from the library.
class IMRVFaceComparisionView final : public CKXObject, public CKXWindow {
public:
    ~IMRVFaceComparisionView() override { DestroyWindow(); }

    bool Create(int x, int y, int width, int height, HWND parent) override;
    int MoveWindow(int x, int y, int width, int height, bool repaint = true) override;
    void SetColor(COLORREF background);
    void SetImage(const std::shared_ptr<const SharedPicture>& defaultPicture);

    // Safe on any thread.
    void SetResult(std::shared_ptr<const IFaceCompareInfo> result);

private:
    std::shared_ptr<const IFaceCompareInfo> Result() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint();

    IMRVSmartSnapPic m_captured{false};
    IMRVSmartSnapPic m_library{false};

    mutable CKXMutex m_resultLock;
    std::shared_ptr<const IFaceCompareInfo> m_result;
};
