#include "os/File.h"

#include "os/CodePage.h"
#include "os/Native.h"

#include <atomic>

namespace os {
namespace {

constexpr uint64_t kNoOverride = UINT64_MAX;
std::atomic<uint64_t> g_freeSpaceOverride = kNoOverride;

// Empty at the top.
std::string ParentOf(std::string_view folder)
{
    if (!folder.empty() && FindLastSeparator(folder) == folder.size() - 1)
        folder.remove_suffix(1);
    return FolderOf(folder);
}

} // namespace

std::optional<uint64_t> FileSize(const std::string& path)
{
    File file;
    return file.Open(path, File::Mode::Read) ? std::optional(file.Size()) : std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    File file;
    if (!file.Open(path, File::Mode::Read) || file.Size() > std::string().max_size())
        return std::nullopt;
    std::string content(size_t(file.Size()), '\0');
    if (file.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()}) != content.size())
        return std::nullopt;
    return content;
}

bool WriteWholeFile(const std::string& path, std::string_view content)
{
    File file;
    return file.Open(path, File::Mode::Create) &&
           file.Write({reinterpret_cast<const uint8_t*>(content.data()), content.size()});
}

bool MakeFolders(const std::string& path)
{
    if (path.empty() || FolderExists(path))
        return !path.empty();
    MakeFolders(ParentOf(path));
    // Another thread may have made it meanwhile.
    return native::MakeFolder(path) || FolderExists(path);
}

size_t FindLastSeparator(std::string_view path)
{
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (native::IsSeparator(path[i]))
            found = i;
        else if (IsAnsiLeadByte(path[i]))
            ++i;
    }
    return found;
}

std::string FolderOf(std::string_view path)
{
    return std::string(path.substr(0, FindLastSeparator(path) + 1));
}

std::string FileNameOf(std::string_view path)
{
    return std::string(path.substr(FindLastSeparator(path) + 1));
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (FindLastSeparator(folder) + 1 != folder.size())
        path += kPathSeparator;
    return path.append(name);
}

std::optional<uint64_t> FreeSpace(const std::string& path)
{
    if (const uint64_t bytes = g_freeSpaceOverride; bytes != kNoOverride)
        return bytes;
    std::string folder = path;
    while (!folder.empty() && !FolderExists(folder))
        folder = ParentOf(folder);
    // With no part left, the path is relative, unless it names a volume that is not there.
    if (folder.empty() && (path.find(':') == 1 || (!path.empty() && native::IsSeparator(path[0]))))
        return std::nullopt;
    return native::FreeSpace(JoinPath(folder.empty() ? "." : folder, ""));
}

void OverrideFreeSpace(std::optional<uint64_t> bytes)
{
    g_freeSpaceOverride = bytes.value_or(kNoOverride);
}

} // namespace os
