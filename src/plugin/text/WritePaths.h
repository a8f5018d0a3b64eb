// The write check in text alone: what a path that a page had a say in must look like, which kinds of files each
// writer makes, and whether a path lies in a refused place. The storage code adds what only the file system knows.
#pragma once

#include "kxbase/KXWriteGate.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The path as CreateFileW takes it: slashes made backslashes, runs of separators made one, "." and ".." taken out,
// and the dots and blanks that Windows drops from the end of a name dropped. Nothing for every form but "X:\..."
// and "\\server\share\...": relative paths, "\\?\", "\??\", "\\.\" and GLOBALROOT, and for a wildcard, a control
// character, an alternate stream, a device's name or a name of dots alone anywhere in the path.
std::optional<std::wstring> KXPlainPath(std::wstring_view path);

// Whether the last component of a plain path is a name that the kind makes: ".jpg" for a picture, and so on.
bool IsNameOfKind(std::wstring_view plainPath, KXFileKind kind);

// Whether a plain path is one of the folders or lies below it, or holds the path of a refused place anywhere. The
// folders are plain too, and the comparison ignores the case of letters.
bool IsInRefusedPlace(std::wstring_view plainPath, std::span<const std::wstring> folders);
