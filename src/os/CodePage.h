// Text conversion. Natively the ANSI code page is UTF-8. What cannot be converted becomes a replacement character.
#pragma once

#include <string>
#include <string_view>

namespace os {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
// To the code page of file names: the ANSI one, unless the host has switched the file functions to OEM.
std::string WideToFileCodePage(std::wstring_view text);

// Whether the byte begins a double-byte character of the ANSI code page.
bool IsAnsiLeadByte(char byte);

} // namespace os
