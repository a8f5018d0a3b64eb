// Files and folders. Paths are in the ANSI code page on Windows, where both kinds of slash separate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace os {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Unbuffered, with 64-bit offsets. Others may read and write the file meanwhile.
class File {
public:
    enum class Mode {
        Read,
        Create,    // read and write; an existing file is emptied
        CreateNew, // read and write; fails when the file exists
        Update,    // read and write an existing file
    };

    File() = default;
    // Takes over a handle of the system's that is open for reading and writing.
    explicit File(intptr_t handle) : m_handle(handle) {}
    ~File() { Close(); }
    File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, kClosed)) {}
    File& operator=(File&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }

    bool Open(const std::string& path, Mode mode);
    // False when the system reports that earlier writes were lost.
    bool Close();
    // Removes the open file, wherever it lies by now, and closes it. A device, or a file whose path now names
    // another, stays.
    void Discard();
    bool IsOpen() const { return m_handle != kClosed; }

    // The number of bytes read: fewer than asked for only at the end of the file or after an error.
    size_t Read(std::span<uint8_t> buffer);
    // True when all was written.
    bool Write(std::span<const uint8_t> bytes);
    bool Seek(uint64_t offset);
    uint64_t Tell() const;
    uint64_t Size() const;
    // Cuts the file to the size and goes to its end.
    bool Truncate(uint64_t size);
    // Puts what was written on the disk, so that it outlasts a power loss. It waits for the disk: call it seldom.
    bool Sync();
    // The path that the open file really has, links resolved, in the form that Open takes; empty when unknown.
    std::string FinalPath() const;
    // Writes a named stream of the open file, made anew, where the volume keeps such streams: false elsewhere. The
    // stream is opened through the file's own handle, so that no name can lead it to another file. The name is ASCII.
    bool WriteNamedStream(std::string_view name, std::string_view content);

private:
    static constexpr intptr_t kClosed = -1;
    intptr_t m_handle = kClosed;
};

// Whether the last operation that failed on this thread did so for lack of space.
bool FailedForLackOfSpace();

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::optional<uint64_t> FileSize(const std::string& path);
bool RemoveFile(const std::string& path);
// Replaces a file of the new name.
bool RenameFile(const std::string& from, const std::string& to);
// Fails when a file of the new name exists.
bool RenameFileAsNew(const std::string& from, const std::string& to);
std::optional<std::string> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, std::string_view content);

// Makes the folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// Where the last separator is, or npos. The second byte of a double-byte character is not taken for one.
size_t FindLastSeparator(std::string_view path);
// The path up to and including its last separator, and what follows that.
std::string FolderOf(std::string_view path);
std::string FileNameOf(std::string_view path);
// Puts a separator between the two unless the folder is empty or ends with one.
std::string JoinPath(std::string_view folder, std::string_view name);

// The bytes that this user may still write on the volume of the path, which need not exist yet.
std::optional<uint64_t> FreeSpace(const std::string& path);
// For tests: what FreeSpace answers from now on; nothing for the truth.
void OverrideFreeSpace(std::optional<uint64_t> bytes);

} // namespace os
