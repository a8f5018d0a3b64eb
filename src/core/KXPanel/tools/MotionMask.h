#pragma once

#include <array>
#include <cstdint>

inline constexpr int kMaxGridSide = 32;

// By row and column; 1 for a cell in which motion counts.
using MotionMask = std::array<std::array<uint8_t, kMaxGridSide>, kMaxGridSide>;
