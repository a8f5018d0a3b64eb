#include "kxbase/KXText.h"

#include <algorithm>

std::string_view KX_TrimLeft(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string_view KX_Trim(std::string_view text)
{
    text = KX_TrimLeft(text);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool KX_HasControlCharacter(std::string_view text)
{
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < kFirstPrintable || c == kDelete; });
}

bool KX_IsRequestWord(std::string_view text)
{
    return !text.empty() && !KX_HasControlCharacter(text) && text.find_first_of(" \"") == text.npos;
}

std::string_view KX_TakeUntil(std::string_view& text, char separator)
{
    const std::string_view taken = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(taken.size() + 1, text.size()));
    return taken;
}

std::optional<std::string_view> KX_TextAfter(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    return at == text.npos ? std::nullopt : std::optional(text.substr(at + key.size()));
}

std::string KX_Replaced(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    for (size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
        result.append(text.substr(0, at)).append(to);
    return result.append(text);
}
