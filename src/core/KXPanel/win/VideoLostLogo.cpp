#include "KXPanel/win/VideoLostLogo.h"

#include "KXPanel/win/GdiPlus.h"
#include "kxbase/KXResult.h"
#include "os/CodePage.h"

namespace {

// Names no file: it is what the control passes to show the logo that is loaded.
constexpr std::string_view kShowLoadedLogo = "logo.jpg";

} // namespace

VideoLostLogo::VideoLostLogo() = default;
VideoLostLogo::~VideoLostLogo() = default;

int VideoLostLogo::Set(const char* path)
{
    if (!m_image) {
        const std::string_view name = path ? path : "";
        if (name.empty() || name.size() >= MAX_PATH)
            return kFailed;
        if (name == kShowLoadedLogo)
            return kOk;
        m_image.reset(new Gdiplus::Image(os::AnsiToWide(name).c_str()));
    }
    m_shown = path != nullptr;
    return kOk;
}

void VideoLostLogo::Draw(HDC dc, const KXRect& area) const
{
    if (m_image && m_shown)
        Gdiplus::Graphics(dc).DrawImage(m_image.get(), area.left, area.top, area.Width(), area.Height());
}

void VideoLostLogo::Unload()
{
    m_image.reset();
}
