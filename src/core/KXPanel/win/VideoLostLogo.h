#pragma once

#include "KXPanel/win/SharedPicture.h"
#include "KXShow/win/Gdi.h"

// The picture that a cell shows while it has no video. Every cell that loads the same picture shares one copy.
class VideoLostLogo {
public:
    // The first path is loaded for good, even when the picture is missing or refused, which then shows nothing; after
    // that, null hides the logo and any text shows it. Gives kFailed for a null, empty or overlong first path.
    int Set(const char* path);
    void Draw(HDC dc, const KXRect& area) const;
    void Unload();

private:
    std::shared_ptr<const SharedPicture> m_picture;
    bool m_loaded = false;
    bool m_shown = false;
};
