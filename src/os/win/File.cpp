/*
 * Implements files, named streams and path operations on Win32. A File keeps its handle as an
 * integer, with kClosed for none, and reads and writes move the position that the handle itself
 * has. Paths go to the ANSI functions, so they are in the code page of the file functions.
 * Failures come back as false, 0 or an empty value, and the reason stays in the thread's last
 * error, which FailedForLackOfSpace must read before another call replaces it.
 */
#include "os/File.h"

#include "os/Native.h"
#include "os/win/Windows.h"

#include <winternl.h>

#include <algorithm>

namespace os {
namespace {

// ReadFile and WriteFile take a 32-bit count, so larger buffers go in pieces of at most 16'777'216
// bytes.
constexpr size_t kLargestTransfer = 16 << 20;

HANDLE AsHandle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

DWORD Disposition(File::Mode mode)
{
    // Create empties a file that exists, CreateNew fails on it, and the other modes need it to be
    // there.
    switch (mode) {
    case File::Mode::Create: return CREATE_ALWAYS;
    case File::Mode::CreateNew: return CREATE_NEW;
    default: return OPEN_EXISTING;
    }
}

// Elsewhere the name of a stream would make a file of its own.
bool KeepsNamedStreams(HANDLE file)
{
    DWORD flags = 0;
    return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS);
}

// Makes the stream anew for writing, by its name relative to the handle of its file, so that it cannot be another
// file's. Closed when it cannot be made.
File OpenNamedStream(HANDLE file, std::string_view name)
{
    // Each char is widened by itself, which suits ASCII names. The leading colon marks a stream:
    // abc becomes :abc.
    std::wstring relative = L":" + std::wstring(name.begin(), name.end());
    // Lengths are in bytes, without a terminator: the four characters of :abc make 8. Buffer
    // points into relative, which has to live until the call is done.
    UNICODE_STRING objectName{.Length = USHORT(relative.size() * sizeof(wchar_t)),
                              .MaximumLength = USHORT(relative.size() * sizeof(wchar_t)),
                              .Buffer = relative.data()};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, file, nullptr);
    IO_STATUS_BLOCK status{};
    HANDLE stream = nullptr;
    // FILE_OVERWRITE_IF empties a stream that exists and makes one that does not. SYNCHRONIZE and
    // the synchronous option go together, and give a handle that File::Write can use without an
    // OVERLAPPED.
    if (!NT_SUCCESS(NtCreateFile(&stream, FILE_GENERIC_WRITE | SYNCHRONIZE, &attributes, &status, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ, FILE_OVERWRITE_IF,
                                 FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0)))
        return File();
    return File(reinterpret_cast<intptr_t>(stream));
}

} // namespace

bool File::Open(const std::string& path, Mode mode)
{
    Close();
    const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Others may read and write the file meanwhile, but without FILE_SHARE_DELETE they cannot
    // delete or rename it.
    m_handle = reinterpret_cast<intptr_t>(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                      Disposition(mode), FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen();
}

bool File::Close()
{
    // The member is cleared before the handle is closed, so a failed close is not tried again.
    // Closing a closed file counts as success.
    return !IsOpen() || CloseHandle(AsHandle(std::exchange(m_handle, kClosed)));
}

// Through the handle where it has the right to delete, and otherwise by the name that the handle has.
void File::Discard()
{
    // Only a file on a disk: a path may name a device.
    if (!IsOpen() || GetFileType(AsHandle(m_handle)) != FILE_TYPE_DISK) {
        Close();
        return;
    }
    FILE_DISPOSITION_INFO disposition{.DeleteFile = TRUE};
    // Open asks for no right to delete, so with its handles this call fails and the way by name
    // below is taken. Where it succeeds, the file goes once its handles are closed.
    if (SetFileInformationByHandle(AsHandle(m_handle), FileDispositionInfo, &disposition, sizeof(disposition))) {
        Close();
        return;
    }
    // The path has to be read while the handle is open, and the handle closed before DeleteFileA,
    // which it would otherwise block.
    const std::string path = FinalPath();
    Close();
    if (!path.empty())
        DeleteFileA(path.c_str());
}

size_t File::Read(std::span<uint8_t> buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        const DWORD wanted = DWORD(std::min(buffer.size() - done, kLargestTransfer));
        DWORD count = 0;
        // Success with a count of 0 is the end of the file. A short result can mean the end or an
        // error, and the caller cannot tell which.
        if (!ReadFile(AsHandle(m_handle), buffer.data() + done, wanted, &count, nullptr) || count == 0)
            break;
        done += count;
    }
    return done;
}

bool File::Write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const DWORD wanted = DWORD(std::min(bytes.size(), kLargestTransfer));
        DWORD count = 0;
        if (!WriteFile(AsHandle(m_handle), bytes.data(), wanted, &count, nullptr) || count == 0)
            return false;
        bytes = bytes.subspan(count);
    }
    // Empty input never enters the loop, so this makes writing nothing to a closed file fail as
    // well.
    return IsOpen();
}

bool File::Seek(uint64_t offset)
{
    return SetFilePointerEx(AsHandle(m_handle), {.QuadPart = LONGLONG(offset)}, nullptr, FILE_BEGIN) != 0;
}

uint64_t File::Tell() const
{
    LARGE_INTEGER offset{};
    // A move by 0 from the current position changes nothing and reports where it is. A result of 0
    // can also mean failure.
    return SetFilePointerEx(AsHandle(m_handle), {}, &offset, FILE_CURRENT) ? uint64_t(offset.QuadPart) : 0;
}

uint64_t File::Size() const
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(AsHandle(m_handle), &size) ? uint64_t(size.QuadPart) : 0;
}

std::string File::FinalPath() const
{
    constexpr DWORD kLongestPath = 32768;
    constexpr std::string_view kSharePrefix = R"(\\?\UNC\)";
    constexpr std::string_view kDrivePrefix = R"(\\?\)";
    std::string path(kLongestPath, '\0');
    const DWORD length = GetFinalPathNameByHandleA(AsHandle(m_handle), path.data(), kLongestPath, 0);
    // On success the length leaves out the terminator and is below the buffer's size. A buffer
    // that is too small gives the size needed, which becomes an empty path, as a failure does.
    path.resize(length < kLongestPath ? length : 0);
    // The share prefix has to be tested first because it begins with the drive prefix.
    // \\?\UNC\server\share\a becomes \\server\share\a, and \\?\C:\a becomes C:\a.
    if (path.starts_with(kSharePrefix))
        return R"(\\)" + path.substr(kSharePrefix.size());
    return path.starts_with(kDrivePrefix) ? path.substr(kDrivePrefix.size()) : path;
}

bool File::WriteNamedStream(std::string_view name, std::string_view content)
{
    if (!IsOpen() || !KeepsNamedStreams(AsHandle(m_handle)))
        return false;
    File stream = OpenNamedStream(AsHandle(m_handle), name);
    // Closing is part of the result: the stream counts as written only if its handle also closes
    // without an error.
    return stream.IsOpen() && stream.Write({reinterpret_cast<const uint8_t*>(content.data()), content.size()}) &&
           stream.Close();
}

bool File::Truncate(uint64_t size)
{
    // SetEndOfFile cuts or extends the file at the current position, hence the seek. The position
    // stays at the new end.
    return Seek(size) && SetEndOfFile(AsHandle(m_handle));
}

bool File::Sync()
{
    return FlushFileBuffers(AsHandle(m_handle)) != FALSE;
}

bool FailedForLackOfSpace()
{
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so a missing path would
    // pass as a folder without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    // Replaces an existing target. Between volumes the move becomes a copy followed by a delete,
    // so it is not one step there.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool RenameFileAsNew(const std::string& from, const std::string& to)
{
    // Without flags the move fails if the target exists or lies on another volume.
    return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}

bool native::IsSeparator(char character)
{
    return character == '\\' || character == '/';
}

// Makes one level only: the parent must exist, and a folder that is already there gives false.
bool native::MakeFolder(const std::string& path)
{
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::optional<uint64_t> native::FreeSpace(const std::string& folder)
{
    // This is what the calling user may still fill, which a quota can make less than the volume
    // has free.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}

} // namespace os
