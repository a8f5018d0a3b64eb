// What the control must know about Windows file names before a page's text may become one.
#pragma once

#include <string>
#include <string_view>

// Of ASCII letters only.
std::wstring LowerCase(std::wstring_view text);
// What follows the last dot of the last component; empty without one.
std::wstring_view ExtensionOf(std::wstring_view path);

// jpg, jpeg, png, bmp or gif.
bool HasPictureExtension(std::wstring_view path);
// An http or https URL of such a picture.
bool IsPictureUrl(std::wstring_view url);
// One folder below another: no separator, no drive, and nothing that Windows would read as "." or "..".
bool IsSingleFolderName(std::wstring_view name);

// For a resolved path ("C:\..." or "\\server\..."). False when the file is of a type that Windows runs or loads, is an
// alternate stream or a device, or lies in a Startup folder of the usual name.
bool IsHarmlessPath(std::wstring_view path);
// Whether the path is the folder or lies below it, in any case of letters.
bool IsInsideFolder(std::wstring_view path, std::wstring_view folder);
