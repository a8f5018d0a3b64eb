// The operations on files and folders that the methods share. Paths are wide.
#pragma once

#include "os/win/Windows.h"

#include <memory>
#include <string>
#include <string_view>

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// CreateFileW; null on failure.
FileHandle OpenFileHandle(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition,
                          DWORD flags = FILE_ATTRIBUTE_NORMAL);
// Fewer bytes at the end of the file or after an error.
std::string ReadUpTo(const FileHandle& file, size_t count);
// False also for a null file.
bool WriteAll(const FileHandle& file, std::string_view bytes);

// Appends one unless the text is empty or ends with one.
std::wstring WithBackslash(std::wstring folder);
// Up to and including the last separator; empty without one.
std::wstring KXGetDirectoryPart(std::wstring_view path, wchar_t separator = L'\\');

// By its CSIDL, without a closing backslash; empty on failure.
std::wstring KXGetShellFolder(int id);
// Of a picture that is installed with the control.
std::wstring KXGetPicturePath(std::wstring_view name);

bool KXDirectoryExists(const std::wstring& path);
// Whether it can be read.
bool KXFileExists(const std::wstring& path);
// With its parents; true when it exists afterwards. A path of 256 characters or more is refused.
bool KXCreateDirectoryPath(const std::wstring& path);

// Starts the system's picture viewer, but only on a picture file of this computer. False when it did not start.
bool KXShowPicture(const std::wstring& path);
// Starts the file explorer, but only on a folder of this computer.
void KXShowFolder(const std::wstring& path);
