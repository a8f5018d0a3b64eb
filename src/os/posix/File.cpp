/*
 * File operations are carried out on POSIX descriptors, with m_handle holding the descriptor or
 * kClosed. Failures come back as false, 0, a short count or an empty value, and the reason stays
 * in errno, where FailedForLackOfSpace looks for it.
 */
#include "os/File.h"

#include "os/Native.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace os {
namespace {

int OpenFlags(File::Mode mode)
{
    switch (mode) {
    case File::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case File::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case File::Mode::Update: return O_RDWR;
    default: return O_RDONLY;
    }
}

} // namespace

bool File::Open(const std::string& path, Mode mode)
{
    Close();
    // The system would open a folder for reading, so folders are refused first. The process's
    // umask narrows the 0666.
    if (!FolderExists(path))
        m_handle = open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
    return IsOpen();
}

bool File::Close()
{
    // The handle is marked closed even when close fails, so the descriptor, which may be reused,
    // is not closed twice. Closing a closed file succeeds.
    return !IsOpen() || close(int(std::exchange(m_handle, kClosed))) == 0;
}

// Only a plain file, and only while its path still names it: a link may lead to a device or to another's file.
void File::Discard()
{
    struct stat opened {};
    struct stat named {};
    // The path comes from the open descriptor, so Close has to wait until the end. Device and
    // inode together identify the file, and lstat does not follow a link put in its place.
    const std::string path = FinalPath();
    if (!path.empty() && fstat(int(m_handle), &opened) == 0 && S_ISREG(opened.st_mode) &&
        lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        unlink(path.c_str());
    Close();
}

size_t File::Read(std::span<uint8_t> buffer)
{
    size_t done = 0;
    while (done < buffer.size()) {
        // One read may give less than asked, so it repeats until the buffer is full. End of file
        // and an error both end the loop; the caller sees just the count.
        const ssize_t count = read(int(m_handle), buffer.data() + done, buffer.size() - done);
        if (count <= 0)
            break;
        done += size_t(count);
    }
    return done;
}

bool File::Write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = write(int(m_handle), bytes.data(), bytes.size());
        if (count <= 0)
            return false;
        bytes = bytes.subspan(size_t(count));
    }
    // With no bytes to write the loop never runs, and this alone decides the answer.
    return IsOpen();
}

bool File::Seek(uint64_t offset)
{
    return lseek(int(m_handle), off_t(offset), SEEK_SET) >= 0;
}

uint64_t File::Tell() const
{
    const off_t offset = lseek(int(m_handle), 0, SEEK_CUR);
    return offset < 0 ? 0 : uint64_t(offset);
}

uint64_t File::Size() const
{
    struct stat status {};
    return fstat(int(m_handle), &status) == 0 ? uint64_t(status.st_size) : 0;
}

bool File::Truncate(uint64_t size)
{
    // ftruncate leaves the position where it was, so it is moved to the new end.
    return ftruncate(int(m_handle), off_t(size)) == 0 && Seek(size);
}

bool File::Sync()
{
    return fdatasync(int(m_handle)) == 0;
}

bool FailedForLackOfSpace()
{
    // Ask directly after the failure, before another call changes errno.
    return errno == ENOSPC || errno == EDQUOT;
}

bool FileExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string File::FinalPath() const
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(m_handle)).c_str(), path.data(), path.size() - 1);
    // readlink writes no terminator, so its count sets the length; a failure gives an empty path.
    path.resize(length > 0 ? size_t(length) : 0);
    return path;
}

bool File::WriteNamedStream(std::string_view, std::string_view)
{
    return false;
}

bool FolderExists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RenameFileAsNew(const std::string& from, const std::string& to)
{
    // An existing target makes this fail in one atomic step, whereas RenameFile replaces it.
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool native::IsSeparator(char character)
{
    return character == '/';
}

bool native::MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0;
}

std::optional<uint64_t> native::FreeSpace(const std::string& folder)
{
    struct statvfs volume {};
    if (statvfs(folder.c_str(), &volume) != 0)
        return std::nullopt;
    // f_bavail leaves out blocks reserved for privileged users and counts in f_frsize units: 1000
    // of 4096 bytes give 4,096,000.
    return uint64_t(volume.f_bavail) * volume.f_frsize;
}

} // namespace os
