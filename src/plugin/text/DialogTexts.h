// What goes into the file dialogs, and what is made of their answers.
#pragma once

#include <string>
#include <string_view>

// "xls" of "Tables (*.xls)"; empty when the filter has no such part.
std::wstring DefaultExtensionOf(std::wstring_view filter);
// Appends the extension of `name` unless the path has it already, in any case of letters.
std::wstring WithExtensionOf(std::wstring path, std::wstring_view name);
// At most `limit` full paths, joined by "|". The selection is a folder and, from `firstName` on, names that each end
// with a zero; a backslash stands in place of the folder's zero when there is only one name.
std::wstring JoinSelection(std::wstring_view selection, size_t firstName, size_t limit);
