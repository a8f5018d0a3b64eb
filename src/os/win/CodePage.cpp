/*
 * Converts text between UTF-16 and the ANSI, OEM and UTF-8 code pages. Each conversion asks
 * Windows twice, first for the size and then for the characters. Lengths are passed explicitly, so
 * zeros inside the text survive and no terminator is counted.
 */
#include "os/CodePage.h"

#include "os/win/Windows.h"

namespace os {
namespace {

std::wstring ToWide(UINT codePage, std::string_view text)
{
    // Empty text makes the first call return 0, which leaves an empty string.
    std::wstring wide(size_t(MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    return wide;
}

std::string ToNarrow(UINT codePage, std::wstring_view text)
{
    const auto convert = [&](char* out, size_t size) {
        return size_t(
            WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out, int(size), nullptr, nullptr));
    };
    std::string narrow(convert(nullptr, 0), '\0');
    convert(narrow.data(), narrow.size());
    return narrow;
}

} // namespace

std::wstring AnsiToWide(std::string_view text)
{
    return ToWide(CP_ACP, text);
}

std::string WideToAnsi(std::wstring_view text)
{
    return ToNarrow(CP_ACP, text);
}

std::wstring Utf8ToWide(std::string_view text)
{
    return ToWide(CP_UTF8, text);
}

std::string WideToUtf8(std::wstring_view text)
{
    return ToNarrow(CP_UTF8, text);
}

std::string WideToFileCodePage(std::wstring_view text)
{
    // The file functions with the suffix A read names in the ANSI or the OEM code page, as the
    // process has set, so a name for them has to be in the same one.
    return ToNarrow(AreFileApisANSI() ? CP_ACP : CP_OEMCP, text);
}

bool IsAnsiLeadByte(char byte)
{
    return IsDBCSLeadByte(BYTE(byte)) != 0;
}

} // namespace os
