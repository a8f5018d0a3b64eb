#include "KXPanel/captures/win/Canvas.h"

namespace {

constexpr int kCaptionHeight = 18;
constexpr int kLargeHeight = 24;
constexpr int kFrameWidth = 2;

GdiObject<HFONT> MakeFont(int height, int weight)
{
    const LOGFONTW font{
        .lfHeight = height, .lfWeight = weight, .lfCharSet = DEFAULT_CHARSET, .lfFaceName = L"Microsoft Yahei"};
    return GdiObject<HFONT>(CreateFontIndirectW(&font));
}

} // namespace

Canvas::Canvas(HWND window, HBRUSH background)
    : m_target(window), m_area(ClientRectOf(window)), m_dc(CreateCompatibleDC(m_target)),
      m_bitmap(CreateCompatibleBitmap(m_target, m_area.Width(), m_area.Height())), m_selection(Dc(), m_bitmap.get())
{
    FillRect(Dc(), m_area, background ? background : BlackBrush());
    SetTextColor(Dc(), RGB(255, 255, 255));
    SetBkMode(Dc(), TRANSPARENT);
}

Canvas::~Canvas()
{
    BitBlt(m_target, 0, 0, m_area.Width(), m_area.Height(), Dc(), 0, 0, SRCCOPY);
}

void Canvas::Write(std::wstring_view text, const KXRect& box, UINT format, Font font) const
{
    if (text.empty())
        return;
    const auto face = font == Font::Large ? MakeFont(kLargeHeight, FW_BOLD) : MakeFont(kCaptionHeight, FW_NORMAL);
    const GdiSelection selection(Dc(), face.get());
    RECT area = ToWin32(box);
    DrawTextW(Dc(), text.data(), int(text.size()), &area, format | DT_NOPREFIX);
}

void Canvas::Frame(COLORREF colour) const
{
    const GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    for (int inset = 0; inset < kFrameWidth; ++inset) {
        const RECT edge = ToWin32(m_area.Inflated(-inset));
        FrameRect(Dc(), &edge, brush.get());
    }
}
