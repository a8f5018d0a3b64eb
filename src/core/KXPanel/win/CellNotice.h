#pragma once

#include "KXShow/win/Gdi.h"

#include <cstdint>

// What a cell says over its background while its stream plays and yet it can show no picture. The player's status word
// tells why; a status without such a reason has no notice.
class CellNotice {
public:
    // True when the notice changes, and the cell is then to be painted again.
    bool Follow(uint32_t playerStatus);
    void Draw(HDC dc, const KXRect& area) const;

private:
    const wchar_t* m_text = nullptr;
};
