/*
 * Loads one logo picture, switches it on and off and draws it stretched over a cell's area. Set
 * loads only while nothing counts as loaded; Unload makes the next valid path load again.
 */
#include "KXPanel/win/VideoLostLogo.h"

#include "KXPanel/win/GdiPlus.h"
#include "kxbase/KXResult.h"

namespace {

// Names no file: it is what the control passes to show the logo that is loaded.
constexpr std::string_view kShowLoadedLogo = "logo.jpg";

} // namespace

int VideoLostLogo::Set(const char* path)
{
    if (!m_loaded) {
        const std::string_view name = path ? path : "";
        // A refused path leaves m_loaded false, so a later call may still load one.
        if (name.empty() || name.size() >= MAX_PATH)
            return kFailed;
        if (name == kShowLoadedLogo)
            return kOk;
        m_picture = SharedPicture::Load(std::string(name));
        m_loaded = true;
    }
    m_shown = path != nullptr;
    return kOk;
}

void VideoLostLogo::Draw(HDC dc, const KXRect& area) const
{
    // Loading may have given no picture, so both conditions are needed.
    if (m_picture && m_shown) {
        m_picture->Use([&](Gdiplus::Bitmap& bitmap) {
            Gdiplus::Graphics(dc).DrawImage(&bitmap, area.left, area.top, area.Width(), area.Height());
        });
    }
}

void VideoLostLogo::Unload()
{
    m_picture.reset();
    m_loaded = false;
}
