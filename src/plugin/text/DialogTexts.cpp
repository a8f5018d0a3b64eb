#include "plugin/text/DialogTexts.h"

#include "plugin/text/FileNames.h"

#include <algorithm>

namespace {

std::wstring_view UpToZero(std::wstring_view text)
{
    return text.substr(0, text.find(L'\0'));
}

} // namespace

std::wstring DefaultExtensionOf(std::wstring_view filter)
{
    constexpr std::wstring_view kOpening = L"(*.";
    constexpr size_t kLongestExtension = 63;
    const size_t opening = filter.find(kOpening);
    const size_t closing = filter.find(L')', opening);
    if (closing == filter.npos)
        return {};
    const size_t first = opening + kOpening.size();
    return std::wstring(filter.substr(first, std::min(closing - first, kLongestExtension)));
}

std::wstring WithExtensionOf(std::wstring path, std::wstring_view name)
{
    const std::wstring_view wanted = ExtensionOf(name);
    if (wanted.empty() || LowerCase(ExtensionOf(path)) == LowerCase(wanted))
        return path;
    if (!path.ends_with(L'.'))
        path += L'.';
    return path.append(wanted);
}

std::wstring JoinSelection(std::wstring_view selection, size_t firstName, size_t limit)
{
    std::wstring folder(UpToZero(selection.substr(0, firstName)));
    if (!folder.ends_with(L'\\'))
        folder += L'\\';

    std::wstring paths;
    for (size_t at = firstName; limit > 0 && at < selection.size() && selection[at] != L'\0'; --limit) {
        const std::wstring_view name = UpToZero(selection.substr(at));
        if (!paths.empty())
            paths += L'|';
        paths.append(folder).append(name);
        at += name.size() + 1;
    }
    return paths;
}
