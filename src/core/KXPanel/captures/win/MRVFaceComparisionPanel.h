/*
 * Joins CapturePanel to the comparison rows: it passes the row count on at creation, hands a
 * record to the row at the given place, and takes the rows' rectangles from PlaceComparisonRows.
 */
#pragma once

#include "KXPanel/captures/SideLayout.h"
#include "KXPanel/captures/win/CapturePanel.h"
#include "KXPanel/captures/win/MRVFaceComparisionView.h"

// The face-comparison list: the newest matches of the video panel that is linked to it, from the top down.
class IMRVFaceComparisionPanel final : public CapturePanel<IMRVFaceComparisionView, IFaceCompareInfo> {
public:
    explicit IMRVFaceComparisionPanel(int rowCount) : m_rowCount(rowCount) {}
    // At this point virtual calls still reach the overrides of this class; from the base
    // destructor they no longer would.
    ~IMRVFaceComparisionPanel() override { Close(); }

    bool Create(int x, int y, int width, int height, HWND parent) override
    {
        if (!CreateWithItems(L"FaceComparisionPanel", {x, y, x + width, y + height}, parent, m_rowCount))
            return false;
        // Set only on success and not by SetSize, so Thickness() keeps the width given here, and
        // is 0 before that.
        m_width = width;
        return true;
    }

    void SetSize(int width, int height) { Layout({0, 0, width, height}); }

    int Thickness() const override { return m_width; }
    bool IsHorizontal() const override { return false; }

private:
    void ShowRecord(size_t place, std::shared_ptr<const IFaceCompareInfo> result) override
    {
        GetView(place)->SetResult(std::move(result));
    }

    std::vector<KXRect> PlaceItems(int count, KXSize size) const override { return PlaceComparisonRows(count, size); }

    const int m_rowCount;
    int m_width = 0;
};
