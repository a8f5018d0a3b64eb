#pragma once

#include <array>
#include <cstdint>

// What the control knows about the device behind a view. The side panels show the two zero-terminated texts.
struct KXViewInfo {
    std::array<uint8_t, 68> header{};
    std::array<char, 256> deviceNumber{};
    std::array<char, 136> deviceInfo{};
};
