#include "kxbase/KXBase64.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupCharacters = 4;

constexpr auto kValues = [] {
    std::array<uint8_t, 256> values{};
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[uint8_t(kAlphabet[i])] = uint8_t(i);
    return values;
}();

// False when the group is padded, and so the last.
bool DecodeGroup(const std::array<char, kGroupCharacters>& group, std::vector<uint8_t>& bytes)
{
    uint32_t bits = 0;
    for (char c : group)
        bits = bits << 6 | kValues[uint8_t(c)];
    const size_t count = group[2] == kPad ? 1 : group[3] == kPad ? 2 : kGroupBytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(uint8_t(bits >> (16 - 8 * i)));
    return count == kGroupBytes;
}

} // namespace

bool KX_Base64Encode(std::string& text, const void* bytes, size_t count)
{
    text.clear();
    if (!bytes || count == 0)
        return false;
    text.reserve((count / kGroupBytes + 1) * kGroupCharacters);
    for (size_t start = 0; start < count; start += kGroupBytes) {
        const size_t held = std::min(kGroupBytes, count - start);
        uint32_t bits = 0;
        for (size_t i = 0; i < held; ++i)
            bits |= uint32_t(static_cast<const uint8_t*>(bytes)[start + i]) << (16 - 8 * i);
        for (size_t i = 0; i < kGroupCharacters; ++i)
            text += i <= held ? kAlphabet[bits >> (18 - 6 * i) & 0x3F] : kPad;
    }
    return true;
}

bool KX_Base64Decode(std::vector<uint8_t>& bytes, std::string_view text, bool trimZeros)
{
    bytes.clear();
    std::array<char, kGroupCharacters> group{};
    size_t held = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        group[held] = c;
        held = (held + 1) % kGroupCharacters;
        if (held == 0 && !DecodeGroup(group, bytes))
            break;
    }
    while (trimZeros && !bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return text.data() != nullptr;
}

int CKXString::AppendBase64(const void* bytes, int count)
{
    std::string text;
    return count > 0 && KX_Base64Encode(text, bytes, size_t(count)) ? AppendText(text.c_str()) : kFailed;
}
