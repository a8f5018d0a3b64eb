#pragma once

#include "KXShow/win/Gdi.h"

namespace Gdiplus {
class Image;
}

// The picture that a cell shows while it has no video. GDI+ must be running for as long as one is loaded.
class VideoLostLogo {
public:
    VideoLostLogo();
    ~VideoLostLogo();

    // The first path is loaded for good; after that, null hides the logo and any text shows it. Gives kFailed for a
    // null, empty or overlong first path.
    int Set(const char* path);
    void Draw(HDC dc, const KXRect& area) const;
    void Unload();

private:
    std::unique_ptr<Gdiplus::Image> m_image;
    bool m_shown = false;
};
