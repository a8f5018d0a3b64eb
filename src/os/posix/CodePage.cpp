/*
 * Text is converted between UTF-8 and wide characters one code point at a time, and the ANSI and
 * file code pages are treated as UTF-8 too. Malformed input does not fail a conversion but becomes
 * U+FFFD.
 */
#include "os/CodePage.h"

#include <bit>
#include <cstdint>

namespace os {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;
// The first code point that needs 1, 2, 3 and 4 bytes.
constexpr uint32_t kFirstOfLength[] = {0, 0x80, 0x800, 0x10000};

bool IsCharacter(uint32_t code)
{
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// Takes at least one byte, so the caller's loop ends. A byte that breaks a sequence stays for the
// next call. E2 82 AC: three leading ones, 2 from the lead, then 0x82, then 0x20AC.
uint32_t TakeCharacter(std::string_view& text)
{
    const uint8_t lead = uint8_t(text.front());
    text.remove_prefix(1);
    const int length = std::countl_one(lead);
    if (length == 0)
        return lead;
    if (length == 1 || length > 4)
        return kReplacement;
    uint32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (text.empty() || (text.front() & 0xC0) != 0x80)
            return kReplacement;
        code = code << 6 | (text.front() & 0x3F);
        text.remove_prefix(1);
    }
    // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
    return code >= kFirstOfLength[length - 1] && IsCharacter(code) ? code : kReplacement;
}

void AppendCharacter(std::string& text, uint32_t code)
{
    int following = 3;
    while (code < kFirstOfLength[following])
        --following;
    // For 0x20AC two bytes follow: the shifted mask ends in E0, and adding the top bits, 2, gives
    // E2.
    text += char(following == 0 ? code : 0xFF80u >> following | code >> 6 * following);
    while (following-- > 0)
        text += char(0x80 | (code >> 6 * following & 0x3F));
}

} // namespace

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring wide;
    while (!text.empty())
        wide += wchar_t(TakeCharacter(text));
    return wide;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string narrow;
    for (wchar_t character : text)
        AppendCharacter(narrow, IsCharacter(uint32_t(character)) ? uint32_t(character) : kReplacement);
    return narrow;
}

std::wstring AnsiToWide(std::string_view text)
{
    return Utf8ToWide(text);
}

std::string WideToAnsi(std::wstring_view text)
{
    return WideToUtf8(text);
}

std::string WideToFileCodePage(std::wstring_view text)
{
    return WideToAnsi(text);
}

bool IsAnsiLeadByte(char)
{
    return false;
}

} // namespace os
