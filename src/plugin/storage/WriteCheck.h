// Any web page may script the control, so every file that a page's input can place passes one check, on its final
// path: KXIsSafeToWrite. It refuses every form but "X:\..." and "\\server\share\...", names that Windows would not
// keep as they stand, the places where Windows or a trusted program runs what it finds (plugin/text/RefusedPlaces.h),
// and every kind of file but the one that the writer makes (plugin/text/WritePaths.h).
#pragma once

#include "kxbase/KXWriteGate.h"

#include <string>

// The file that a path really names: absolute, with long names, and with the links of the part that exists followed.
// Empty when that cannot be told.
std::wstring KXResolvePath(const std::wstring& path);

// To be asked before every write to a path that the page had a say in, after every folder and name is joined.
bool KXIsSafeToWrite(const std::wstring& path, KXFileKind kind);
// For a path in the ANSI code page. Check the very text that will be opened: conversion may change characters.
bool KXIsSafeToWrite(const std::string& path, KXFileKind kind);
// For a folder in which the engine names the files itself. Its files are checked again when they are made.
bool KXIsSafeFolder(const std::wstring& folder);
