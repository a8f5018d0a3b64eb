/*
 * Sizes a blank picture for a text, finds how far the drawn text reaches, and packs the pixels
 * into a 16-bit BMP file.
 */
#include "KXPanel/TextPicture.h"

#include "kxbase/ByteWriter.h"

#include <algorithm>

namespace {

constexpr double kMaxPixels = 16 << 20;
constexpr uint32_t kColourBits = 0xFFFFFF;
constexpr uint32_t kRedAndGreenBits = 0xFFFF00;
constexpr uint16_t kOpaque = 0x8000;
constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kPixelsAt = 14 + kInfoSize;

uint16_t To16Bit(uint32_t pixel)
{
    const auto top5 = [pixel](int shift) { return (pixel >> (shift + 3)) & 0x1F; };
    // Tested on all eight bits of each colour: 0xFEFEFE also becomes 31, 31, 31 but stays
    // unmarked.
    const bool pure = (pixel & kColourBits) == 0 || (pixel & kColourBits) == kColourBits;
    return uint16_t(top5(16) << 10 | top5(8) << 5 | top5(0) | (pure ? kOpaque : 0));
}

} // namespace

std::optional<TextPicture> TextPicture::For(size_t characters, int fontSize)
{
    // The limit is checked in floating point, where it cannot overflow, and it keeps the integer
    // products below in range.
    if (fontSize < 1 || (double(characters) + 1) * fontSize * fontSize > kMaxPixels)
        return std::nullopt;
    const KXSize size{int(characters) * fontSize * 13 / 10 + fontSize + 1, fontSize * 12 / 10 + 1};
    return TextPicture{size, std::vector<uint32_t>(size_t(size.width) * size.height, kBackground)};
}

int KX_MeasureBmpTextWidth(const TextPicture& picture)
{
    int rightmost = 0;
    for (size_t index = 0; index < picture.pixels.size(); ++index) {
        // Blue is ignored, so a pixel that differs from the background in blue alone does not
        // count.
        if ((picture.pixels[index] ^ TextPicture::kBackground) & kRedAndGreenBits)
            rightmost = std::max(rightmost, int(index % picture.size.width));
    }
    return rightmost;
}

std::vector<uint8_t> KX_ConvertBmpTo16Bit(const TextPicture& picture)
{
    const auto width = uint32_t(picture.size.width);
    const auto height = uint32_t(picture.size.height);
    // BMP rows end on a multiple of four bytes: a width of 5 takes 10 bytes and 2 of padding.
    const uint32_t padding = width % 2 * 2;
    const uint32_t imageSize = width * height * 2;

    ByteWriter out;
    out.Text("BM").U32(kPixelsAt + imageSize + padding * height).U32(0).U32(kPixelsAt);
    out.U32(kInfoSize).U32(width).U32(height).U16(1).U16(16).U32(0).U32(imageSize).Seek(kPixelsAt);
    // A positive height in the header means that the bottom row comes first.
    for (uint32_t row = height; row > 0; --row) {
        for (const uint32_t pixel : std::span(picture.pixels).subspan(size_t(row - 1) * width, width))
            out.U16(To16Bit(pixel));
        out.Zeros(padding);
    }
    return out.Take();
}
