#include "plugin/text/SiteOrigin.h"

#include "plugin/text/FileNames.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr std::wstring_view kSchemeEnd = L"://";
constexpr std::wstring_view kListSeparators = L" ,;\t";
constexpr wchar_t kEscape = L'~';
constexpr wchar_t kFolderSeparator = L'_';

bool IsSchemeCharacter(wchar_t character)
{
    return (character < 0x80 && std::iswalnum(character)) || character == L'+' || character == L'-' ||
           character == L'.';
}

std::wstring_view DefaultPortOf(std::wstring_view scheme)
{
    if (scheme == L"http" || scheme == L"ws")
        return L"80";
    if (scheme == L"https" || scheme == L"wss")
        return L"443";
    if (scheme == L"ftp")
        return L"21";
    return L"";
}

bool IsPlainHostCharacter(wchar_t character)
{
    return (character < 0x80 && std::iswalnum(character)) || character == L'.' || character == L'-';
}

} // namespace

std::optional<std::wstring> KXOriginOf(std::wstring_view url)
{
    const size_t colon = url.find(L':');
    if (colon == 0 || colon == url.npos || !std::all_of(url.begin(), url.begin() + colon, IsSchemeCharacter) ||
        !std::iswalpha(url[0]))
        return std::nullopt;
    const std::wstring scheme = LowerCase(url.substr(0, colon));
    if (url.substr(colon, kSchemeEnd.size()) != kSchemeEnd)
        return scheme + L':';

    std::wstring_view authority = url.substr(colon + kSchemeEnd.size());
    authority = authority.substr(0, authority.find_first_of(L"/?#\\"));
    // A user's name and password are no part of the site.
    if (const size_t at = authority.rfind(L'@'); at != authority.npos)
        authority.remove_prefix(at + 1);
    std::wstring_view host = authority;
    std::wstring_view port;
    // "[::1]:8080"
    const size_t bracket = authority.rfind(L']');
    const size_t portColon = authority.rfind(L':');
    if (portColon != authority.npos && (bracket == authority.npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (!std::all_of(port.begin(), port.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return std::nullopt;
    if (host.empty())
        return scheme + L':';
    port.remove_prefix(std::min(port.find_first_not_of(L'0'), port.size()));
    const std::wstring_view shownPort = port.empty() ? DefaultPortOf(scheme) : port;
    std::wstring origin = scheme + std::wstring(kSchemeEnd) + LowerCase(host);
    return shownPort.empty() ? origin : origin + L':' + std::wstring(shownPort);
}

std::wstring KXSiteFolderName(std::wstring_view origin)
{
    constexpr wchar_t kDigits[] = L"0123456789abcdef";
    // The separators of scheme, host and port become "_"; any other colon, as of an IPv6 host, is escaped.
    const size_t schemeEnd = origin.find(kSchemeEnd);
    const size_t portColon = origin.rfind(L':');
    std::wstring name;
    for (size_t at = 0; at < origin.size(); ++at) {
        const wchar_t character = origin[at];
        if (at == schemeEnd) {
            name += kFolderSeparator;
            at += kSchemeEnd.size() - 1;
        } else if (character == L':' && (at == portColon || schemeEnd == origin.npos)) {
            name += kFolderSeparator;
        } else if (IsPlainHostCharacter(character)) {
            name += character;
        } else {
            name += kEscape;
            for (int shift = 12; shift >= 0; shift -= 4)
                name += kDigits[(character >> shift) & 0xF];
        }
    }
    // Windows drops dots at the end of a name.
    if (!name.empty() && name.back() == L'.')
        name.replace(name.size() - 1, 1, L"~002e");
    return name;
}

std::optional<std::vector<std::wstring>> KXParseSiteList(std::wstring_view list)
{
    std::vector<std::wstring> origins;
    while (!list.empty()) {
        const size_t end = std::min(list.find_first_of(kListSeparators), list.size());
        const std::wstring_view item = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        if (item.empty())
            continue;
        if (item == kLocalProgramOrigin) {
            origins.emplace_back(kLocalProgramOrigin);
            continue;
        }
        const std::optional<std::wstring> origin = KXOriginOf(item);
        if (!origin)
            return std::nullopt;
        origins.push_back(*origin);
    }
    return origins;
}
