/*
 * Shows one comparison as two pictures with text between and below them. SetResult stores the
 * record, passes its two JPEGs to the picture windows and asks for a repaint; OnPaint reads the
 * record back through Result() and writes the captions. Both MoveWindow and OnPaint take their
 * geometry from PlaceComparisonPictures, so the text follows the pictures.
 */
#include "KXPanel/captures/win/MRVFaceComparisionView.h"

#include "KXPanel/captures/CaptureTexts.h"
#include "KXPanel/captures/SideLayout.h"
#include "KXPanel/captures/win/Canvas.h"

bool IMRVFaceComparisionView::Create(int x, int y, int width, int height, HWND parent)
{
    if (!CreateWindowOf({.className = L"FaceComparision"}, {x, y, x + width, y + height}, parent))
        return false;
    // Both pictures start with no area and get their places from MoveWindow.
    m_captured.Create(0, 0, 0, 0, Window());
    m_library.Create(0, 0, 0, 0, Window());
    Show(true);
    return true;
}

int IMRVFaceComparisionView::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    CKXWindow::MoveWindow(x, y, width, height, repaint);
    const ComparisonPictures places = PlaceComparisonPictures({width, height});
    m_captured.MoveWindowRect(places.captured, repaint);
    return m_library.MoveWindowRect(places.library, repaint);
}

void IMRVFaceComparisionView::SetColor(COLORREF background)
{
    SetBackground(background);
    m_captured.SetBackground(background);
    m_library.SetBackground(background);
}

void IMRVFaceComparisionView::SetImage(const std::shared_ptr<const SharedPicture>& defaultPicture)
{
    m_captured.SetImage(defaultPicture);
    m_library.SetImage(defaultPicture);
}

void IMRVFaceComparisionView::SetResult(std::shared_ptr<const IFaceCompareInfo> result)
{
    // A null result leaves the former one on show.
    if (!result)
        return;
    // Held over both SetFrame calls, so that two threads cannot leave the pictures of one result
    // beside the text of another. Each picture takes its own lock inside this one.
    const CKXGuard guard(m_resultLock);
    m_result = std::move(result);
    m_captured.SetFrame(m_result->snapshot);
    m_library.SetFrame(m_result->library);
    Invalidate();
}

std::shared_ptr<const IFaceCompareInfo> IMRVFaceComparisionView::Result() const
{
    const CKXGuard guard(m_resultLock);
    return m_result;
}

LRESULT IMRVFaceComparisionView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CKXWindow::WindowProc(message, wParam, lParam);
    OnPaint();
    return 0;
}

void IMRVFaceComparisionView::OnPaint()
{
    const Canvas canvas(Window(), Background());
    // This copy keeps the record alive for the whole paint without the lock, even if SetResult
    // replaces it meanwhile.
    const auto result = Result();
    if (!result)
        return;

    const ComparisonCaption caption = CaptionOf(*result);
    const auto [captured, library] = PlaceComparisonPictures(canvas.Area().Size());
    const int left = captured.right;
    const int right = library.left;
    const int lastLine = captured.bottom;
    const int bottom = canvas.Area().bottom;

    canvas.Write(caption.similarity, {left, 0, right, kCaptionLine}, Canvas::kOneLine | DT_CENTER);
    canvas.Write(caption.upper, {left, kCaptionLine, right, 3 * kCaptionLine}, DT_WORDBREAK | DT_CENTER);
    canvas.Write(caption.lower, {left, lastLine - 2 * kCaptionLine, right, lastLine}, DT_WORDBREAK | DT_CENTER);
    // The bottom row is divided at the library picture's left edge: the device to the left of it,
    // the time below that picture.
    canvas.Write(caption.device, {captured.left, lastLine, right, bottom}, Canvas::kOneLine);
    canvas.Write(caption.time, {right, lastLine, library.right, bottom}, Canvas::kOneLine | DT_RIGHT);
}
