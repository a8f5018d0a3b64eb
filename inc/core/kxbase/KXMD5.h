// RFC 1321, for Digest authentication.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Hashes bytes with MD5, at once or piecewise through Init, Update and Final in that order; Init
// is needed because a zeroed state is not MD5's starting value.
struct KXMD5Context {
    std::array<uint32_t, 4> state{};
    uint64_t byteCount = 0;
    std::array<uint8_t, 64> block{};
};

using KXMD5Digest = std::array<uint8_t, 16>;

void KX_MD5Init(KXMD5Context& context);
void KX_MD5Update(KXMD5Context& context, const void* bytes, size_t count);
void KX_MD5Final(KXMD5Context& context, KXMD5Digest& digest);

// 32 lower-case hexadecimal digits.
std::string KX_MD5Hex(const void* bytes, size_t count);
// Takes the length from the view, so embedded zeros count and no terminator is needed.
inline std::string KX_MD5Hex(std::string_view text)
{
    return KX_MD5Hex(text.data(), text.size());
}
