// The names of the parts that follow a recording's first. Only the last component of a path changes.
#pragma once

#include <string>
#include <string_view>

// "cam_01_TIME.kvr" with the current local time in place of what stands between the last "_" and the extension.
std::string KX_NextTimeName(std::string_view path);

// "name.kvr" becomes "name_NUMBER.kvr".
std::string KX_AppendPartNumber(std::string_view path, int number);

// The same, but the number replaces the name's last "_" part unless that is a time stamp. Empty without extension.
std::string KX_ReplacePartNumber(std::string_view path, int number);

// The path itself, or with the first number from 2 on under which no file exists.
std::string KX_UnusedName(const std::string& path);
