// What the control must know about Windows file names before a page's text may become one.
#pragma once

#include <string>
#include <string_view>

// Of ASCII letters only.
std::wstring LowerCase(std::wstring_view text);
// Whether the word, in any case of ASCII letters, is one of a list of words that each stand between two blanks.
bool IsListed(std::wstring_view word, std::wstring_view list);
// What follows the last dot of the last component; empty without one.
std::wstring_view ExtensionOf(std::wstring_view path);

// jpg, jpeg, png, bmp or gif.
bool HasPictureExtension(std::wstring_view path);
// An http or https URL of such a picture.
bool IsPictureUrl(std::wstring_view url);
// One folder below another: no separator, no drive, and nothing that Windows would read as "." or "..".
bool IsSingleFolderName(std::wstring_view name);

// Whether the path is the folder or lies below it, in any case of letters.
bool IsInsideFolder(std::wstring_view path, std::wstring_view folder);

// The text as one argument of a command line, in quotes, as programs split theirs: backslashes before a quote are
// doubled and the quote escaped, so that a folder's closing backslash does not swallow the closing quote.
std::wstring QuotedArgument(std::wstring_view text);
