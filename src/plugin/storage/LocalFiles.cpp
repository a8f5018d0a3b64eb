#include "plugin/storage/LocalFiles.h"

#include "kxbase/KXLog.h"
#include "plugin/com/Module.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

#include <shellapi.h>
#include <shlobj.h>

namespace {

constexpr size_t kFolderPathLimit = 256;
// ShellExecuteW gives a number above this when it has started the program, and an error up to it.
constexpr INT_PTR kLastShellError = 32;

bool Started(HINSTANCE result, const char* program)
{
    const INT_PTR code = reinterpret_cast<INT_PTR>(result);
    if (code > kLastShellError)
        return true;
    KX_Log("%s did not start: error %d", program, int(code));
    return false;
}

} // namespace

FileHandle OpenFileHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition, DWORD flags)
{
    HANDLE file = CreateFileW(path.c_str(), access, sharing, nullptr, disposition, flags, nullptr);
    return FileHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

std::string ReadUpTo(const FileHandle& file, size_t count)
{
    // In pieces, as the count may be far more than the file holds.
    char piece[16 * 1024];
    std::string bytes;
    DWORD read = 0;
    while (bytes.size() < count &&
           ReadFile(file.get(), piece, DWORD(std::min(sizeof(piece), count - bytes.size())), &read, nullptr) &&
           read > 0)
        bytes.append(piece, read);
    return bytes;
}

bool WriteAll(const FileHandle& file, std::string_view bytes)
{
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::wstring WithBackslash(std::wstring folder)
{
    if (!folder.empty() && !folder.ends_with(L'\\'))
        folder += L'\\';
    return folder;
}

std::wstring KXGetDirectoryPart(std::wstring_view path, wchar_t separator)
{
    return std::wstring(path.substr(0, path.rfind(separator) + 1));
}

std::wstring KXGetShellFolder(int id)
{
    wchar_t folder[MAX_PATH]{};
    return SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK ? folder : L"";
}

std::wstring KXGetPicturePath(std::wstring_view name)
{
    return (com::ModuleFolder() + L"pic\\").append(name);
}

bool KXDirectoryExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool KXFileExists(const std::wstring& path)
{
    return OpenFileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) != nullptr;
}

bool KXCreateDirectoryPath(const std::wstring& path)
{
    if (KXDirectoryExists(path))
        return true;
    if (path.size() >= kFolderPathLimit)
        return false;
    const std::wstring folder = WithBackslash(path);
    for (size_t end = folder.find(L'\\'); end != folder.npos; end = folder.find(L'\\', end + 1))
        CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
    return KXDirectoryExists(path);
}

bool KXShowPicture(const std::wstring& path)
{
    // A file that exists has no quotes in its name, and a resolved path cannot be taken for an option.
    const std::wstring picture = KXResolvePath(path);
    if (picture.starts_with(L'\\') || !HasPictureExtension(picture) || !KXPlainPath(picture) || !KXFileExists(picture))
        return false;

    // The viewer takes the rest of the line for the path, blanks included.
    const std::wstring system = KXGetShellFolder(CSIDL_SYSTEM);
    const std::wstring parameters = system + L"//shimgvw.dll imageview_fullscreen " + picture;
    if (system.empty() || parameters.size() >= MAX_PATH)
        return false;
    return Started(ShellExecuteW(nullptr, L"open", (system + L"\\rundll32.exe").c_str(), parameters.c_str(), nullptr,
                                 SW_SHOWNORMAL),
                   "picture viewer");
}

void KXShowFolder(const std::wstring& path)
{
    // The explorer runs a file that it is given, and takes commas outside quotes for the start of an option.
    const std::wstring folder = WithBackslash(KXResolvePath(path));
    const std::wstring windows = KXGetShellFolder(CSIDL_WINDOWS);
    if (windows.empty() || folder.starts_with(L'\\') || !KXDirectoryExists(folder))
        return;
    Started(ShellExecuteW(nullptr, L"open", (windows + L"\\explorer.exe").c_str(), QuotedArgument(folder).c_str(),
                          nullptr, SW_SHOWNORMAL),
            "file explorer");
}
