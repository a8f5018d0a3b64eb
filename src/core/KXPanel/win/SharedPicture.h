// A picture that a page or a device gives, decoded once and drawn by every window that shows it. GDI+ must be running
// for as long as one lives.
#pragma once

#include "kxbase/ByteReader.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXPtr.h"

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}
struct IStream;

class SharedPicture {
public:
    // Null for a file that cannot be read or is refused as Decode refuses bytes. While someone holds the picture of a
    // file, a file of the same bytes gives that one again.
    static std::shared_ptr<const SharedPicture> Load(const std::string& path);
    // Null for bytes that do not decode, and, before anything is decoded, for any but a JPEG, PNG, BMP or GIF whose
    // header gives a size that a screen may need.
    static std::shared_ptr<const SharedPicture> Decode(ByteSpan bytes);

    SharedPicture(KXPtr<IStream> stream, std::unique_ptr<Gdiplus::Bitmap> bitmap);
    ~SharedPicture();

    // GDI+ lets one thread at a time use a bitmap.
    template <class Drawing>
    void Use(Drawing&& drawing) const
    {
        const CKXGuard guard(m_lock);
        drawing(*m_bitmap);
    }

private:
    // GDI+ may read the stream again whenever the bitmap is drawn, so it goes last.
    KXPtr<IStream> m_stream;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    mutable CKXMutex m_lock;
};
