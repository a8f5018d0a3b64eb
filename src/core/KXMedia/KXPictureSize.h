// The size of a picture as its header gives it, so that a picture no screen needs is refused before it is decoded.
#pragma once

#include "kxbase/ByteReader.h"

#include <optional>

struct KXPictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// No screen needs a larger picture, and decoding one would take the memory of the browser that hosts the control.
inline constexpr uint32_t kLargestPictureSide = 8192;
inline constexpr uint64_t kLargestDecodedPicture = 64 << 20;
inline constexpr uint64_t kDecodedBytesPerPixel = 4;
// A file is no larger than its decoded picture, but for its headers and metadata.
inline constexpr uint64_t kLargestPictureMetadata = 1 << 20;
inline constexpr uint64_t kLargestPictureFile = kLargestDecodedPicture + kLargestPictureMetadata;

// The size in the header of a JPEG, PNG, BMP or GIF; nothing for other bytes, a header cut short or a size of 0.
std::optional<KXPictureSize> KX_ReadPictureSize(ByteSpan bytes);
// Whether the bytes are a picture of one of those kinds that is small enough to decode.
bool KX_IsPictureAllowed(ByteSpan bytes);
