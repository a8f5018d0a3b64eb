// The system's dialogs for choosing folders and files. Each gives an empty text when the user cancels.
// A filter holds pairs of description and pattern, separated by zeros.
#pragma once

#include "os/win/Windows.h"

#include <optional>
#include <string>
#include <string_view>

std::wstring ChooseFolder(HWND owner);
std::wstring ChooseFile(HWND owner, std::wstring_view filter);
// Their full paths, joined by "|".
std::wstring ChooseFiles(HWND owner, std::wstring_view filter, size_t limit);
// The path always has the extension of the proposed name, and the user has agreed to lose a file that is there.
std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName, std::wstring_view filter);

// The control's own question whether the page of a site may save files in a folder, perhaps on another computer.
// Nothing when the user closed the question without an answer.
std::optional<bool> AskToWriteIn(HWND owner, const std::wstring& origin, const std::wstring& folder, bool isShared);
