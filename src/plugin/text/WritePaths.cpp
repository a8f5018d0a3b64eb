#include "plugin/text/WritePaths.h"

#include "plugin/text/FileNames.h"
#include "plugin/text/RefusedPlaces.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr wchar_t kSeparator = L'\\';
constexpr std::wstring_view kDropped = L". ";
constexpr std::wstring_view kForbidden = L"*?\"<>|:";
constexpr std::wstring_view kPlayerName = L"talmoraplayer.exe";

// Lists of words, each between two blanks.
constexpr std::wstring_view kRecordingTypes = L" kvr avi idx ";
constexpr std::wstring_view kTextTypes = L" txt csv tsv xls xml json log ";
constexpr std::wstring_view kConfigurationTypes = L" cfg conf bin dat xml json ";
constexpr std::wstring_view kCertificateTypes = L" pem crt cer der ";

constexpr std::wstring_view kDeviceNames = L" con prn aux nul conin$ conout$ ";
// With a digit or a superscript digit after them.
constexpr std::array<std::wstring_view, 2> kNumberedDevices = {L"com", L"lpt"};
constexpr std::wstring_view kDeviceDigits = L"0123456789\u00B9\u00B2\u00B3";
// Shares of a server that are no folders.
constexpr std::wstring_view kNoFolderShares = L" pipe mailslot ";

std::wstring_view WithoutDropped(std::wstring_view name)
{
    return name.substr(0, name.find_last_not_of(kDropped) + 1);
}

bool IsDeviceName(std::wstring_view name)
{
    const std::wstring stem = LowerCase(WithoutDropped(name.substr(0, name.find(L'.'))));
    if (IsListed(stem, kDeviceNames))
        return true;
    for (std::wstring_view device : kNumberedDevices) {
        if (stem.size() == device.size() + 1 && stem.starts_with(device) &&
            kDeviceDigits.find(stem.back()) != kDeviceDigits.npos)
            return true;
    }
    return false;
}

bool IsDriveLetter(wchar_t character)
{
    return (character >= L'A' && character <= L'Z') || (character >= L'a' && character <= L'z');
}

// A name as Windows keeps it: nothing for a wildcard, a control character, a stream, a device, or dots alone.
std::optional<std::wstring_view> PlainName(std::wstring_view component)
{
    const std::wstring_view name = WithoutDropped(component);
    const bool hasControl = std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < L' '; });
    if (name.empty() || hasControl || name.find_first_of(kForbidden) != name.npos || IsDeviceName(name))
        return std::nullopt;
    return name;
}

// The root with its closing separator, and what follows it; nothing for any other form.
std::optional<std::pair<std::wstring, std::wstring_view>> SplitRoot(std::wstring_view path)
{
    constexpr size_t kDriveRootSize = 3;
    if (path.size() >= kDriveRootSize && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == kSeparator)
        return std::pair(std::wstring(path.substr(0, kDriveRootSize)), path.substr(kDriveRootSize));
    if (!path.starts_with(L"\\\\"))
        return std::nullopt;
    const size_t serverEnd = path.find(kSeparator, 2);
    if (serverEnd == path.npos)
        return std::nullopt;
    const size_t shareEnd = std::min(path.find(kSeparator, serverEnd + 1), path.size());
    const std::wstring_view server = path.substr(2, serverEnd - 2);
    const std::wstring_view share = path.substr(serverEnd + 1, shareEnd - serverEnd - 1);
    // This also refuses "\\.\" and "\\?\", which reach devices and the object space and pass names on unchecked.
    if (PlainName(server) != server || PlainName(share) != share || IsListed(share, kNoFolderShares))
        return std::nullopt;
    const std::wstring root = L"\\\\" + std::wstring(server) + kSeparator + std::wstring(share) + kSeparator;
    return std::pair(root, path.substr(std::min(shareEnd + 1, path.size())));
}

std::vector<std::wstring_view> Components(std::wstring_view path)
{
    std::vector<std::wstring_view> components;
    while (!path.empty()) {
        const size_t end = std::min(path.find(kSeparator), path.size());
        components.push_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return components;
}

// Whether the components of the place follow each other somewhere in the path.
bool HoldsPlace(std::wstring_view plainPath, std::wstring_view below)
{
    const std::wstring path = LowerCase(plainPath) + kSeparator;
    const std::wstring place = kSeparator + LowerCase(below) + kSeparator;
    return path.find(place) != path.npos;
}

} // namespace

std::optional<std::wstring> KXPlainPath(std::wstring_view path)
{
    std::wstring text(path);
    std::replace(text.begin(), text.end(), L'/', kSeparator);
    const auto root = SplitRoot(text);
    if (!root)
        return std::nullopt;
    std::vector<std::wstring> kept;
    for (std::wstring_view component : Components(root->second)) {
        if (component.empty() || component == L".")
            continue;
        if (component == L"..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        const std::optional<std::wstring_view> name = PlainName(component);
        if (!name)
            return std::nullopt;
        kept.emplace_back(*name);
    }
    std::wstring plain = root->first;
    for (const std::wstring& name : kept)
        plain.append(name).push_back(kSeparator);
    if (!kept.empty())
        plain.pop_back();
    return plain;
}

bool IsNameOfKind(std::wstring_view plainPath, KXFileKind kind)
{
    std::wstring_view name = plainPath.substr(plainPath.find_last_of(kSeparator) + 1);
    // A file that is still being written is of the kind of its final name.
    static const std::wstring kUnfinished(std::begin(kUnfinishedSuffix), std::end(kUnfinishedSuffix) - 1);
    if (name.size() > kUnfinished.size() && LowerCase(name.substr(name.size() - kUnfinished.size())) == kUnfinished)
        name.remove_suffix(kUnfinished.size());
    const std::wstring_view type = ExtensionOf(name);
    switch (kind) {
    case KXFileKind::Recording: return IsListed(type, kRecordingTypes);
    case KXFileKind::Picture: return HasPictureExtension(name);
    case KXFileKind::Player: return LowerCase(name) == kPlayerName;
    case KXFileKind::Text: return IsListed(type, kTextTypes);
    case KXFileKind::Configuration: return IsListed(type, kConfigurationTypes);
    case KXFileKind::Certificate: return IsListed(type, kCertificateTypes);
    }
    return false;
}

bool IsInRefusedPlace(std::wstring_view plainPath, std::span<const std::wstring> folders)
{
    for (const std::wstring& folder : folders) {
        if (IsInsideFolder(plainPath, folder))
            return true;
    }
    for (const RefusedPlace& place : RefusedPlaces()) {
        if (!place.below.empty() && HoldsPlace(plainPath, place.below))
            return true;
    }
    return false;
}
