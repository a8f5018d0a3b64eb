// The split layouts and their pages. Knows nothing of windows.
#pragma once

#include "KXMedia/KXGeometry.h"

#include <vector>

// Five panes that never page: two on the left, and a column of three.
inline constexpr int kSpecialLayout = 50;

// The smallest layout with at least that many panes; 128 for a request above 256.
int KX_NormalizeSplitNum(int request);

struct KXWinRect {
    int number = 0; // the view shown there
    KXRect rect;

    bool operator==(const KXWinRect&) const = default;
};

using CKXRectList = std::vector<KXRect>;
using CKXWinRectList = std::vector<KXWinRect>;

class CKXSplitLayout {
public:
    explicit CKXSplitLayout(int totalViews) : m_totalViews(totalViews) {}

    void SetGap(int gap) { m_gap = gap; }
    // Takes effect with the next Relayout or change of page.
    void SetClientRect(const KXRect& client) { m_client = client; }

    // Goes to the first page, which lists every pane, even those beyond the number of views.
    const CKXWinRectList& SetLayout(int split);
    // Both give the page that is current afterwards. A last page that is not full gets a smaller layout.
    int PageDown();
    int PageUp();
    // Fits the current page to the client rectangle.
    void Relayout();

    // The panes of a layout, in the order of their view numbers.
    CKXRectList Generate(int split) const;

    int Gap() const { return m_gap; }
    const KXRect& ClientRect() const { return m_client; }
    int Page() const { return m_page; }
    int LastPage() const;
    // 5 for the special layout, but kSpecialLayout once that has been laid out again.
    int ViewsPerPage() const { return m_viewsPerPage; }
    bool IsSpecial() const { return m_special; }
    const CKXWinRectList& PageList() const { return m_pageList; }
    // Null when the view is not on the current page.
    const KXRect* FindPane(int number) const;

private:
    void TurnTo(int page, int shrunkLayout);

    int m_gap = 2;
    KXRect m_client;
    int m_totalViews;
    int m_page = 0;
    int m_viewsPerPage = 1;
    int m_shrunkLayout = 0; // that of a last page that is not full, while it is shown
    bool m_special = false;
    CKXWinRectList m_pageList;
};
