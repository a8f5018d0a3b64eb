#include "plugin/storage/WriteCheck.h"

#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/text/FileNames.h"

#include <shlobj.h>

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

// Policy may have moved them anywhere.
bool IsInStartupFolder(const std::wstring& path)
{
    for (int id : {CSIDL_STARTUP, CSIDL_COMMON_STARTUP}) {
        const std::wstring folder = KXGetShellFolder(id | CSIDL_FLAG_DONT_VERIFY);
        if (!folder.empty() && IsInsideFolder(path, KXResolvePath(folder)))
            return true;
    }
    return false;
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

bool KXIsSafeToWrite(const std::wstring& path)
{
    // The first look keeps devices from being opened at all.
    if (path.find(L'\0') != path.npos || !IsHarmlessPath(FullPath(path)))
        return false;
    const std::wstring resolved = KXResolvePath(path);
    return IsHarmlessPath(resolved) && !IsInStartupFolder(resolved);
}

bool KXIsSafeToWrite(const std::string& path)
{
    return KXIsSafeToWrite(os::AnsiToWide(path));
}

bool KXIsSafeToWriteInto(const std::wstring& folder)
{
    return !folder.empty() && KXIsSafeToWrite(WithBackslash(folder) + L"recording.kvr");
}
