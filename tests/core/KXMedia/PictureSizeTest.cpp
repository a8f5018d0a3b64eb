#include "KXMedia/KXPictureSize.h"

#include "kxbase/KXText.h"
#include "support/Clip.h"
#include "support/Folders.h"

#include <gtest/gtest.h>

namespace {

std::string Picture(const std::string& format, const std::string& extension)
{
    return test::Clip("-f lavfi -i color=c=orange:s=48x20 -frames:v 1 -pix_fmt " + format, extension);
}

std::string Big(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Little(uint32_t value)
{
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A JPEG's first segment is often a large one of metadata, before the frame header.
std::string JpegHead(uint16_t width, uint16_t height, std::string marker = "\xC0")
{
    const std::string metadata(1000, 'm');
    return "\xFF\xD8\xFF\xE1" + Big(metadata.size() + 2).substr(2) + metadata + "\xFF\xFF" + marker +
           std::string("\x00\x0B\x08", 3) + Big(height).substr(2) + Big(width).substr(2) +
           std::string("\x01\x01\x11\x00", 4);
}

std::string PngHead(uint32_t width, uint32_t height)
{
    return "\x89PNG\r\n\x1A\n" + Big(13) + "IHDR" + Big(width) + Big(height) + std::string("\x08\x02\0\0\0", 5);
}

std::string BmpHead(int32_t width, int32_t height)
{
    return "BM" + std::string(12, '\0') + Little(40) + Little(uint32_t(width)) + Little(uint32_t(height));
}

std::string Size(ByteSpan bytes)
{
    const auto size = KX_ReadPictureSize(bytes);
    return size ? std::to_string(size->width) + "x" + std::to_string(size->height) : "none";
}

TEST(PictureSize, IsReadFromTheHeadersThatFfmpegWrites)
{
    const std::pair<const char*, const char*> kinds[] = {
        {"yuvj420p", "jpg"}, {"rgb24", "png"}, {"bgr24", "bmp"}, {"rgb8", "gif"}};
    for (const auto& [format, extension] : kinds) {
        const std::string path = Picture(format, extension);
        const std::string picture = test::ReadText(path);
        EXPECT_EQ(Size(AsBytes(picture)), KX_Replaced(test::Probe(path, "stream=width,height"), ",", "x"));
        EXPECT_TRUE(KX_IsPictureAllowed(AsBytes(picture))) << extension;
        EXPECT_EQ(Size(AsBytes(picture).first(8)), "none") << extension;
    }
}

TEST(PictureSize, RefusesWhatNoScreenNeedsBeforeItIsDecoded)
{
    const struct {
        std::string head;
        const char* size;
        bool allowed;
    } cases[] = {{JpegHead(4096, 4096), "4096x4096", true},
                 {JpegHead(4097, 4096), "4097x4096", false},
                 {JpegHead(8193, 16, "\xC2"), "8193x16", false},
                 {JpegHead(8192, 16, "\xC9"), "8192x16", true},
                 {JpegHead(100, 0), "none", false},
                 {JpegHead(100, 100, "\xC4"), "none", false},
                 {PngHead(20000, 20000), "20000x20000", false},
                 {PngHead(8192, 2048), "8192x2048", true},
                 {BmpHead(640, -480), "640x480", true},
                 {BmpHead(-640, 480), "none", false},
                 {BmpHead(1, INT32_MIN), "1x2147483648", false},
                 {"GIF89a" + Little(0x40004000).substr(0, 4), "16384x16384", false},
                 {"II*\0" + Little(8), "none", false},
                 {"", "none", false}};
    for (const auto& each : cases) {
        EXPECT_EQ(Size(AsBytes(each.head)), each.size) << each.size;
        EXPECT_EQ(KX_IsPictureAllowed(AsBytes(each.head)), each.allowed) << each.size;
    }
    // The file of the largest picture is larger than the picture by its headers.
    std::string largest = BmpHead(4096, 4096);
    largest.resize(54 + size_t(4096) * 4096 * 4);
    EXPECT_TRUE(KX_IsPictureAllowed(AsBytes(largest)));
}

} // namespace
