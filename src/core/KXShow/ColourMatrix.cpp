/*
 * Derives one matrix for the whole display conversion by running four sample colours through
 * DisplayedColour and reading the coefficients off the results. This works only while each step is
 * affine, so a clamp in any of them would make the matrix wrong.
 */
#include "KXShow/ColourMatrix.h"

#include <cmath>

namespace {

constexpr double kBrightness = -0.01;
constexpr double kContrast = 1.25;
constexpr double kSaturation = 1.05;
constexpr double kHueAdjust = -0.13; // radians

using Colour = std::array<double, 3>;

// Luminance is taken as it comes: limited range is not expanded.
Colour YuvToRgb(Colour yuv)
{
    // Chroma of 0.5 means no colour: u and v become 0 and all three channels equal y.
    const double y = yuv[0], u = yuv[1] - 0.5, v = yuv[2] - 0.5;
    return {y + 1.13983 * v, y - 0.39465 * u - 0.58060 * v, y + 2.03211 * u};
}

// A rotation in the chroma plane of YIQ.
Colour RotateHue(Colour rgb)
{
    const auto [r, g, b] = rgb;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double oldI = 0.595716 * r - 0.274453 * g - 0.321263 * b;
    const double oldQ = 0.211456 * r - 0.522591 * g + 0.31135 * b;
    const double i = oldI * std::cos(kHueAdjust) + oldQ * std::sin(kHueAdjust);
    const double q = oldQ * std::cos(kHueAdjust) - oldI * std::sin(kHueAdjust);
    return {y + 0.9563 * i + 0.6210 * q, y - 0.2721 * i - 0.6474 * q, y - 1.1070 * i + 1.7046 * q};
}

Colour DisplayedColour(Colour yuv)
{
    Colour rgb = RotateHue(YuvToRgb(yuv));
    // Contrast pivots on 0.5 after the brightness shift: 0.5 becomes (0.5 - 0.01 - 0.5) * 1.25 +
    // 0.5 = 0.4875.
    for (double& channel : rgb)
        channel = (channel + kBrightness - 0.5) * kContrast + 0.5;
    const double grey = 0.2125 * rgb[0] + 0.7154 * rgb[1] + 0.0721 * rgb[2];
    for (double& channel : rgb)
        channel = grey + (channel - grey) * kSaturation;
    return rgb;
}

} // namespace

ColourMatrix DisplayColourMatrix()
{
    const Colour origin = DisplayedColour({0, 0, 0});
    const Colour y = DisplayedColour({1, 0, 0});
    const Colour u = DisplayedColour({0, 1, 0});
    const Colour v = DisplayedColour({0, 0, 1});
    ColourMatrix matrix;
    for (size_t row = 0; row < matrix.size(); ++row) {
        // The result for all zeros is the constant term. Taking it from a unit input's result
        // leaves that input's coefficient, about 1.25 for Y in each row.
        const double offset = origin[row];
        matrix[row] = {float(y[row] - offset), float(u[row] - offset), float(v[row] - offset), float(offset)};
    }
    return matrix;
}
