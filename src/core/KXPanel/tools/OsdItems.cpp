#include "KXPanel/tools/OsdItems.h"

#include "kxbase/KXTime.h"

#include <cwchar>
#include <iterator>

namespace {

constexpr int kVisibleWidth = 10;

std::wstring ClockText()
{
    const std::tm now = CKXTime::NowLocal().ToTm();
    wchar_t text[32];
    return {text, std::wcsftime(text, std::size(text), L"%Y-%m-%d %H:%M:%S", &now)};
}

} // namespace

bool OsdItems::Press(KXPoint point)
{
    m_grabbed = nullptr;
    // The name is drawn over the time, so it wins.
    for (const auto item : {&OsdItems::m_time, &OsdItems::m_channelName}) {
        if ((this->*item).armed && (this->*item).Rect().Contains(point))
            m_grabbed = item;
    }
    return IsGrabbed();
}

void OsdItems::Drag(const MouseDrag& drag)
{
    if (m_grabbed)
        (this->*m_grabbed).Drag(drag, kVisibleWidth);
}

void OsdItems::Rescale(KXSize from, KXSize to)
{
    m_time.Rescale(from, to);
    m_channelName.Rescale(from, to);
}

void OsdItems::Draw(Canvas& canvas, const OsdFont& font, KXSize client, KXSize picture)
{
    m_time.SetText(ClockText());
    for (Item* item : {&m_time, &m_channelName}) {
        if (!item->armed || item->Text().empty())
            continue;
        const Font itemFont = font.For(canvas, item->Text(), false, client, picture);
        item->FitWidth(canvas, itemFont);
        item->Draw(canvas, itemFont);
    }
}
