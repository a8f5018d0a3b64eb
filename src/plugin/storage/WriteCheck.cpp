#include "plugin/storage/WriteCheck.h"

#include "os/CodePage.h"
#include "plugin/com/Module.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/RefusedPlaces.h"
#include "plugin/text/WritePaths.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace {

constexpr DWORD kLongestPath = 32768;

// For the calls that fill a buffer and give the length, or a larger number when it is too small.
template <class Fill>
std::wstring PathFrom(Fill&& fill)
{
    std::wstring path(kLongestPath, L'\0');
    const DWORD length = fill(path.data());
    path.resize(length < kLongestPath ? length : 0);
    return path;
}

std::wstring FullPath(const std::wstring& path)
{
    return PathFrom([&](wchar_t* buffer) { return GetFullPathNameW(path.c_str(), kLongestPath, buffer, nullptr); });
}

// Empty for what does not exist.
std::wstring FinalPath(const std::wstring& path)
{
    const FileHandle file = OpenFileHandle(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!file)
        return {};
    const std::wstring found =
        PathFrom([&](wchar_t* buffer) { return GetFinalPathNameByHandleW(file.get(), buffer, kLongestPath, 0); });

    constexpr std::wstring_view kSharePrefix = LR"(\\?\UNC\)";
    constexpr std::wstring_view kDrivePrefix = LR"(\\?\)";
    if (found.starts_with(kSharePrefix))
        return LR"(\\)" + found.substr(kSharePrefix.size());
    return found.starts_with(kDrivePrefix) ? found.substr(kDrivePrefix.size()) : found;
}

int FolderIdOf(PlaceRoot root)
{
    switch (root) {
    case PlaceRoot::None: break;
    case PlaceRoot::RoamingAppData: return CSIDL_APPDATA;
    case PlaceRoot::LocalAppData: return CSIDL_LOCAL_APPDATA;
    case PlaceRoot::CommonAppData: return CSIDL_COMMON_APPDATA;
    case PlaceRoot::Documents: return CSIDL_PERSONAL;
    case PlaceRoot::Startup: return CSIDL_STARTUP;
    case PlaceRoot::CommonStartup: return CSIDL_COMMON_STARTUP;
    case PlaceRoot::Windows: return CSIDL_WINDOWS;
    case PlaceRoot::ProgramFiles: return CSIDL_PROGRAM_FILES;
    case PlaceRoot::ProgramFilesX86: return CSIDL_PROGRAM_FILESX86;
    case PlaceRoot::CommonFiles: return CSIDL_PROGRAM_FILES_COMMON;
    }
    return -1;
}

// Where the places are on this computer, as the shell says today: policy may have moved them anywhere.
std::vector<std::wstring> RefusedFolders()
{
    std::vector<std::wstring> folders;
    for (const RefusedPlace& place : RefusedPlaces()) {
        const int id = FolderIdOf(place.root);
        const std::wstring root = id < 0 ? L"" : KXGetShellFolder(id | CSIDL_FLAG_DONT_VERIFY);
        if (root.empty())
            continue;
        const std::wstring folder = place.below.empty() ? root : root + L'\\' + std::wstring(place.below);
        if (const auto plain = KXPlainPath(KXResolvePath(folder)))
            folders.push_back(*plain);
    }
    return folders;
}

// The path as the page wrote it, as Windows will read it, and as the file system resolves it: every one plain, or
// nothing. The first look keeps devices from being opened at all.
std::optional<std::vector<std::wstring>> Readings(const std::wstring& path)
{
    const std::optional<std::wstring> written = KXPlainPath(path);
    if (!written)
        return std::nullopt;
    const std::wstring full = FullPath(path);
    const std::optional<std::wstring> read = KXPlainPath(full);
    const std::optional<std::wstring> resolved = read ? KXPlainPath(KXResolvePath(full)) : std::nullopt;
    if (!resolved)
        return std::nullopt;
    return std::vector{*written, *read, *resolved};
}

// The control's own folder holds its settings and the libraries that it loads, and may lie among the programs. Only
// the logos of ISetVideolostLogo go there, each in a folder of its own one level below it.
bool IsOwnLogo(const std::wstring& reading, const std::wstring& ownFolder, std::optional<KXFileKind> kind)
{
    const std::wstring_view below = std::wstring_view(reading).substr(std::min(ownFolder.size() + 1, reading.size()));
    return kind == KXFileKind::Picture && std::count(below.begin(), below.end(), L'\\') == 1;
}

// Without a kind, for a folder.
bool IsOutsideRefusedPlaces(const std::vector<std::wstring>& readings, std::optional<KXFileKind> kind)
{
    // Where they are is asked once: the shell's answers do not change while the control runs.
    static const std::vector<std::wstring> folders = RefusedFolders();
    static const std::wstring ownFolder = KXPlainPath(KXResolvePath(com::ModuleFolder())).value_or(L"");
    return std::all_of(readings.begin(), readings.end(), [&](const std::wstring& reading) {
        if (!ownFolder.empty() && IsInsideFolder(reading, ownFolder))
            return IsOwnLogo(reading, ownFolder, kind);
        return !IsInRefusedPlace(reading, folders);
    });
}

} // namespace

std::wstring KXResolvePath(const std::wstring& path)
{
    const std::wstring full = FullPath(path);
    for (size_t end = full.size(); end != 0 && end != full.npos; end = full.rfind(L'\\', end - 1)) {
        // A bare "C:" would mean that drive's current folder.
        std::wstring existing = FinalPath(full.substr(0, end + 1));
        if (existing.empty())
            continue;
        if (end < full.size() && existing.ends_with(L'\\'))
            existing.pop_back();
        return existing + full.substr(end);
    }
    return full;
}

bool KXIsSafeToWrite(const std::wstring& path, KXFileKind kind)
{
    // The name of a file that exists may differ from the one that the page gave, as a short name does.
    const auto readings = Readings(path);
    return readings && IsOutsideRefusedPlaces(*readings, kind) &&
           std::all_of(readings->begin(), readings->end(),
                       [&](const std::wstring& reading) { return IsNameOfKind(reading, kind); });
}

bool KXIsSafeToWrite(const std::string& path, KXFileKind kind)
{
    return KXIsSafeToWrite(os::AnsiToWide(path), kind);
}

bool KXIsSafeFolder(const std::wstring& folder)
{
    const auto readings = Readings(folder);
    return readings && IsOutsideRefusedPlaces(*readings, std::nullopt);
}
