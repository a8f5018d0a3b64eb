#pragma once

#include <array>

// Red, green and blue are each the dot product of a row with (Y, U, V, 1), all from 0 to 1.
using ColourMatrix = std::array<std::array<float, 4>, 3>;

// The conversion from YUV followed by the fixed corrections of hue, brightness, contrast and saturation. Each of
// these is affine, so together they cost a shader three dot products.
ColourMatrix DisplayColourMatrix();
