#include "KXPanel/win/CellNotice.h"

#include "KXCore/player/PlayerState.h"
#include "kxbase/KXInterface.h"

#include <cwchar>

namespace {

constexpr COLORREF kNoticeColour = RGB(255, 255, 255);

} // namespace

bool CellNotice::Follow(uint32_t playerStatus)
{
    const wchar_t* text = nullptr;
    if (playerStatus & KX_Bit(kPlayerCannotDraw))
        text = L"This view cannot draw pictures";
    else if (playerStatus & KX_Bit(kPlayerAwaitsDecoder))
        text = L"No room to decode this stream yet";
    if (text == m_text)
        return false;
    m_text = text;
    return true;
}

void CellNotice::Draw(HDC dc, const KXRect& area) const
{
    if (!m_text)
        return;
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    const int length = int(std::wcslen(m_text));
    RECT place = ToWin32(area);
    DrawTextW(dc, m_text, length, &place, kFormat | DT_CALCRECT);
    // Centred in both directions, over as many lines as the cell's width needs.
    const int height = place.bottom - place.top;
    place = ToWin32(area);
    place.top = area.top + (area.Height() - height) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kNoticeColour);
    DrawTextW(dc, m_text, length, &place, kFormat);
}
