/*
 * Pictures are shared by content and not by path: Load reads the whole file, has its header
 * checked, and looks the MD5 of its bytes up among the pictures still held. Only a miss reaches
 * Decode, which can also be called directly and keeps nothing for later callers.
 */
#include "KXPanel/win/SharedPicture.h"

#include "KXMedia/KXPictureSize.h"
#include "KXPanel/win/GdiPlus.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXMD5.h"
#include "os/File.h"

#include <shlwapi.h>

#include <map>

namespace {

// Only what a refused file says of itself: its header's size, before any of it is decoded.
void LogRefusal(const std::string& path, ByteSpan bytes)
{
    const auto size = KX_ReadPictureSize(bytes);
    KX_Log("Picture refused: %s, %ux%u, %u bytes\n", path.c_str(), size ? size->width : 0, size ? size->height : 0,
           unsigned(bytes.size()));
}

std::optional<std::string> ReadPictureFile(const std::string& path)
{
    os::File file;
    if (!file.Open(path, os::File::Mode::Read))
        return std::nullopt;
    const uint64_t size = file.Size();
    // Checked before the buffer is allocated, so a huge file costs no memory. The shift rounds
    // down to whole megabytes: 5,500,000 bytes are logged as 5 MB.
    if (size > kLargestPictureFile) {
        KX_Log("Picture refused: %s, %u MB\n", path.c_str(), unsigned(size >> 20));
        return std::nullopt;
    }
    std::string bytes(size_t(size), '\0');
    if (file.Read({reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}) != bytes.size())
        return std::nullopt;
    return bytes;
}

} // namespace

SharedPicture::SharedPicture(KXPtr<IStream> stream, std::unique_ptr<Gdiplus::Bitmap> bitmap)
    : m_stream(std::move(stream)), m_bitmap(std::move(bitmap))
{
}

SharedPicture::~SharedPicture() = default;

std::shared_ptr<const SharedPicture> SharedPicture::Load(const std::string& path)
{
    static CKXMutex lock;
    // Weak, so that the map keeps no picture alive; entries whose picture has gone are swept out
    // by a later Load.
    static std::map<std::string, std::weak_ptr<const SharedPicture>> loaded;

    const std::optional<std::string> bytes = ReadPictureFile(path);
    if (!bytes)
        return nullptr;
    if (!KX_IsPictureAllowed(AsBytes(*bytes))) {
        LogRefusal(path, AsBytes(*bytes));
        return nullptr;
    }
    // Held through the decoding too, so that two threads loading the same bytes decode them once.
    const CKXGuard guard(lock);
    std::erase_if(loaded, [](const auto& entry) { return entry.second.expired(); });
    // A new key gets an empty entry. If Decode fails it stays empty, counts as expired and goes in
    // the next sweep.
    std::weak_ptr<const SharedPicture>& entry = loaded[KX_MD5Hex(*bytes)];
    std::shared_ptr<const SharedPicture> picture = entry.lock();
    if (!picture)
        entry = picture = Decode(AsBytes(*bytes));
    return picture;
}

std::shared_ptr<const SharedPicture> SharedPicture::Decode(ByteSpan bytes)
{
    if (!KX_IsPictureAllowed(bytes))
        return nullptr;
    // The stream has its own copy of the bytes, so the caller's may go after the call.
    auto stream = KXPtr<IStream>::Adopt(SHCreateMemStream(bytes.data(), UINT(bytes.size())));
    if (!stream)
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream.Get());
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return std::make_shared<const SharedPicture>(std::move(stream), std::move(bitmap));
}
