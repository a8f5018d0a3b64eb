// RTP carries a JPEG picture without its headers (RFC 2435); these put them back.
#pragma once

#include "kxbase/ByteReader.h"

#include <vector>

struct JpegFormat {
    int width = 0;
    int height = 0;
    // 4:2:0 rather than 4:2:2.
    bool halvesChromaRows = false;
    uint16_t restartInterval = 0;
    // One table, or two of equal length, in zig-zag order.
    std::vector<uint8_t> quantization;
};

// The standard's two example tables, scaled for a quality of 1 to 99.
std::vector<uint8_t> MakeQuantizationTables(int quality);

// All that stands before the scan data.
std::vector<uint8_t> MakeJpegHeaders(const JpegFormat& format);
