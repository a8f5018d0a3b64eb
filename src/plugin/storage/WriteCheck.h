// Any web page may script the control, so none may leave a file that Windows would run.
#pragma once

#include <string>

// The file that a path really names: absolute, with long names, and with the links of the part that exists followed.
// Empty when that cannot be told.
std::wstring KXResolvePath(const std::wstring& path);

// To be asked before every write to a path that the page had a say in. False for programs, libraries, scripts,
// shortcuts and installers, for alternate streams and devices, and for anything in a Startup folder.
bool KXIsSafeToWrite(const std::wstring& path);
// For a path in the ANSI code page. Check the very text that will be opened: conversion may change characters.
bool KXIsSafeToWrite(const std::string& path);
// For a folder in which the engine names the files itself.
bool KXIsSafeToWriteInto(const std::wstring& folder);
