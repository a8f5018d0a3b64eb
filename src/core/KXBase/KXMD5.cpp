#include "kxbase/KXMD5.h"

#include <bit>
#include <cmath>

namespace {

constexpr int kSteps = 64;
constexpr int kStepsPerRound = 16;
constexpr size_t kLengthOffset = 56;
constexpr int kRotations[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Defined by the RFC as the integer part of 2^32 * |sin(step + 1)|.
uint32_t StepConstant(int step)
{
    static const auto constants = [] {
        std::array<uint32_t, kSteps> table{};
        for (int i = 0; i < kSteps; ++i)
            table[i] = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(i + 1.0)), 32));
        return table;
    }();
    return constants[step];
}

void Absorb(KXMD5Context& context)
{
    const auto word = [&](int index) {
        const uint8_t* bytes = &context.block[index % kStepsPerRound * 4];
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
    };
    auto [a, b, c, d] = context.state;
    for (int step = 0; step < kSteps; ++step) {
        const int round = step / kStepsPerRound;
        uint32_t sum = a + StepConstant(step);
        switch (round) {
        case 0: sum += ((b & c) | (~b & d)) + word(step); break;
        case 1: sum += ((b & d) | (c & ~d)) + word(5 * step + 1); break;
        case 2: sum += (b ^ c ^ d) + word(3 * step + 5); break;
        default: sum += (c ^ (b | ~d)) + word(7 * step); break;
        }
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kRotations[round][step % 4]);
    }
    auto& state = context.state;
    state = {state[0] + a, state[1] + b, state[2] + c, state[3] + d};
}

void Put(KXMD5Context& context, uint8_t byte)
{
    context.block[context.byteCount++ % context.block.size()] = byte;
    if (context.byteCount % context.block.size() == 0)
        Absorb(context);
}

} // namespace

void KX_MD5Init(KXMD5Context& context)
{
    context = {.state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}};
}

void KX_MD5Update(KXMD5Context& context, const void* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Put(context, static_cast<const uint8_t*>(bytes)[i]);
}

void KX_MD5Final(KXMD5Context& context, KXMD5Digest& digest)
{
    const uint64_t bitCount = context.byteCount * 8;
    Put(context, 0x80);
    while (context.byteCount % context.block.size() != kLengthOffset)
        Put(context, 0);
    for (int shift = 0; shift < 64; shift += 8)
        Put(context, uint8_t(bitCount >> shift));
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = uint8_t(context.state[i / 4] >> (i % 4 * 8));
    context = {};
}

std::string KX_MD5Hex(const void* bytes, size_t count)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    KXMD5Context context;
    KXMD5Digest digest;
    KX_MD5Init(context);
    KX_MD5Update(context, bytes, count);
    KX_MD5Final(context, digest);

    std::string text;
    for (uint8_t byte : digest)
        text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
    return text;
}
