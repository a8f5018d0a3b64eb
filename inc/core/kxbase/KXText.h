// Reading protocol and configuration text.
#pragma once

#include "kxbase/KXString.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

// Blanks are space characters only.
std::string_view KX_TrimLeft(std::string_view text);
std::string_view KX_Trim(std::string_view text);

// Removes and returns what stands before the first separator, which is removed too; all of the text without one.
std::string_view KX_TakeUntil(std::string_view& text, char separator);

// What follows the first occurrence of a key.
std::optional<std::string_view> KX_TextAfter(std::string_view text, std::string_view key);

std::string KX_Replaced(std::string_view text, std::string_view from, std::string_view to);

// A control character (NUL among them) can stand in no field of a request, nor be escaped there.
bool KX_HasControlCharacter(std::string_view text);
// Whether the text can stand as it is as one word of a request line, where a blank, a double quote or a control
// character would end it or be read otherwise.
bool KX_IsRequestWord(std::string_view text);

// The number at the start of a text, after any blanks; nothing when there is none or it does not fit.
template <typename T = int>
std::optional<T> KX_LeadingNumber(std::string_view text, int base = 10)
{
    text = KX_TrimLeft(text);
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return result.ec == std::errc() ? std::optional(value) : std::nullopt;
}

// The number that follows the first occurrence of a key, as in "idc=3".
template <typename T = int>
std::optional<T> KX_NumberAfter(std::string_view text, std::string_view key)
{
    const auto rest = KX_TextAfter(text, key);
    return rest ? KX_LeadingNumber<T>(*rest) : std::nullopt;
}
