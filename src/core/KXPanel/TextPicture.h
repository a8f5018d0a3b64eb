// The pixels of a text that a device is to show over its video, and the file in which the device takes them.
#pragma once

#include "KXMedia/KXGeometry.h"

#include <cstdint>
#include <optional>
#include <vector>

struct TextPicture {
    static constexpr uint32_t kBackground = 0xC0C0C0;

    // All background, with room for the text and an arrow. Nothing for a size below 1 or an absurdly large picture.
    static std::optional<TextPicture> For(size_t characters, int fontSize);

    KXSize size;
    // 0xRRGGBB, from the top row down; the highest byte means nothing.
    std::vector<uint32_t> pixels;
};

// The rightmost column that is not all background; 0 when there is none.
int KX_MeasureBmpTextWidth(const TextPicture& picture);
// A BMP file with five bits for each colour. Bit 15 marks what the device shows: pure white and pure black.
std::vector<uint8_t> KX_ConvertBmpTo16Bit(const TextPicture& picture);
