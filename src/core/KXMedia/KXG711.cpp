/*
 * Converts audio between 16-bit linear samples and the one-byte A-law and mu-law codes. Four
 * functions do the arithmetic for a single sample, and each public function passes one of them to
 * ConvertAll, which runs it over the buffer. No state is kept between samples, so a stream may be
 * cut into calls at any sample.
 */
#include "KXMedia/KXG711.h"

#include <algorithm>
#include <bit>

// A byte is a sign, three bits of segment and four bits of step within the segment.
namespace {

constexpr int kSign = 0x80;
constexpr int kLoudest = 0x7F;
constexpr int kSegments = 8;
constexpr int kAlawInvertedBits = 0x55;
constexpr int kUlawBias = 0x84;

// Segment 0 holds the magnitudes that fit into `firstBits` bits; each further one is twice as wide.
int SegmentOf(int magnitude, int firstBits)
{
    return int(std::bit_width(unsigned(magnitude) >> firstBits));
}

int16_t ExpandAlaw(uint8_t byte)
{
    const int code = byte ^ kAlawInvertedBits;
    const int segment = code >> 4 & 7;
    const int step = (code & 0xF) << 4 | 8;
    // Sample 1000 is stored as 0xFA: undoing the inversion gives 0xAF, so segment 2 and step 0xF8,
    // and (0xF8 | 0x100) << 1 = 1008.
    const int magnitude = segment == 0 ? step : (step | 0x100) << (segment - 1);
    return int16_t(code & kSign ? magnitude : -magnitude);
}

int16_t ExpandUlaw(uint8_t byte)
{
    const int code = ~byte;
    const int magnitude = ((((code & 0xF) << 3) + kUlawBias) << (code >> 4 & 7)) - kUlawBias;
    return int16_t(code & kSign ? -magnitude : magnitude);
}

uint8_t CompressAlaw(int16_t sample)
{
    // The complement maps -1 to 0 and -32768 to 32767, so no negative sample overflows.
    const int magnitude = (sample < 0 ? ~sample : sample) >> 3;
    const int segment = SegmentOf(magnitude, 5);
    const int code = segment << 4 | (magnitude >> std::max(segment, 1) & 0xF);
    return uint8_t((code | (sample < 0 ? 0 : kSign)) ^ kAlawInvertedBits);
}

uint8_t CompressUlaw(int16_t sample)
{
    const int magnitude = std::abs(int(sample)) + kUlawBias;
    const int segment = SegmentOf(magnitude, 8);
    // With the bias added, magnitudes from 32636 up would need a ninth segment, so they are
    // clipped to the loudest code.
    const int code = segment == kSegments ? kLoudest : segment << 4 | (magnitude >> (segment + 3) & 0xF);
    return uint8_t(~(code | (sample < 0 ? kSign : 0)));
}

template <class In, class Out>
int ConvertAll(const In* in, int count, Out* out, Out (*convert)(In))
{
    // A negative count converts nothing, though it is still returned.
    std::transform(in, in + std::max(count, 0), out, convert);
    return count;
}

} // namespace

int KX_G711AlawExpand(const uint8_t* bytes, int count, int16_t* samples)
{
    return ConvertAll(bytes, count, samples, ExpandAlaw);
}

int KX_G711UlawExpand(const uint8_t* bytes, int count, int16_t* samples)
{
    return ConvertAll(bytes, count, samples, ExpandUlaw);
}

int KX_G711AlawCompress(const int16_t* samples, int count, uint8_t* bytes)
{
    return ConvertAll(samples, count, bytes, CompressAlaw);
}

int KX_G711UlawCompress(const int16_t* samples, int count, uint8_t* bytes)
{
    return ConvertAll(samples, count, bytes, CompressUlaw);
}
