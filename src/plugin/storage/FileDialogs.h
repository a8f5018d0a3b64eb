// The system's dialogs for choosing folders and files. Each gives an empty text when the user cancels.
// A filter holds pairs of description and pattern, separated by zeros.
#pragma once

#include "os/win/Windows.h"

#include <string>
#include <string_view>

std::wstring ChooseFolder(HWND owner);
std::wstring ChooseFile(HWND owner, std::wstring_view filter);
// Their full paths, joined by "|".
std::wstring ChooseFiles(HWND owner, std::wstring_view filter, size_t limit);
// The path always has the extension of the proposed name, and the user has agreed to lose a file that is there.
std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName, std::wstring_view filter);
