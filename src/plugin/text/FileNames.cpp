#include "plugin/text/FileNames.h"

#include <algorithm>

namespace {

// Lists of words, each between two blanks.
constexpr std::wstring_view kPictureTypes = L" jpg jpeg png bmp gif ";

std::wstring_view LastComponent(std::wstring_view path)
{
    return path.substr(path.find_last_of(L"\\/") + 1);
}

// Windows drops them from the end of a name.
std::wstring_view WithoutTrailingDots(std::wstring_view name)
{
    return name.substr(0, name.find_last_not_of(L". ") + 1);
}

} // namespace

std::wstring LowerCase(std::wstring_view text)
{
    std::wstring lower(text);
    for (wchar_t& character : lower) {
        if (character >= L'A' && character <= L'Z')
            character = wchar_t(character - L'A' + L'a');
    }
    return lower;
}

bool IsListed(std::wstring_view word, std::wstring_view list)
{
    return word.find(L' ') == word.npos && list.find(L' ' + LowerCase(word) + L' ') != list.npos;
}

std::wstring_view ExtensionOf(std::wstring_view path)
{
    const std::wstring_view name = LastComponent(path);
    const size_t dot = name.rfind(L'.');
    return dot == name.npos ? std::wstring_view() : name.substr(dot + 1);
}

bool HasPictureExtension(std::wstring_view path)
{
    return IsListed(ExtensionOf(path), kPictureTypes);
}

bool IsPictureUrl(std::wstring_view url)
{
    const std::wstring lower = LowerCase(url);
    return (lower.starts_with(L"http://") || lower.starts_with(L"https://")) && HasPictureExtension(url);
}

bool IsSingleFolderName(std::wstring_view name)
{
    return name.find_first_of(L"\\/:") == name.npos && (name.empty() || !WithoutTrailingDots(name).empty());
}

bool IsInsideFolder(std::wstring_view path, std::wstring_view folder)
{
    if (folder.ends_with(L'\\'))
        folder.remove_suffix(1);
    return !folder.empty() && (LowerCase(path) + L'\\').starts_with(LowerCase(folder) + L'\\');
}

std::wstring QuotedArgument(std::wstring_view text)
{
    constexpr wchar_t kQuote = L'"';
    constexpr wchar_t kBackslash = L'\\';
    std::wstring quoted(1, kQuote);
    size_t backslashes = 0;
    for (const wchar_t character : text) {
        if (character == kQuote)
            quoted.append(backslashes + 1, kBackslash);
        backslashes = character == kBackslash ? backslashes + 1 : 0;
        quoted += character;
    }
    quoted.append(backslashes, kBackslash);
    return quoted + kQuote;
}
