// The picture size in an H.264 or H.265 sequence parameter set.
#pragma once

#include "kxbase/ByteReader.h"

#include <optional>

struct KXSpsInfo {
    int width = 0;
    int height = 0;
    // H.264's profile, constraint flags and level, from the lowest byte up.
    uint32_t profile = 0;
};

// Both take the bytes after the NAL header, with their emulation prevention, and give the cropped size.
std::optional<KXSpsInfo> KX_ParseH264Sps(ByteSpan bytes);
std::optional<KXSpsInfo> KX_ParseH265Sps(ByteSpan bytes);
