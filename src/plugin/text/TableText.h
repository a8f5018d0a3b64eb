#pragma once

#include <string>
#include <string_view>

// Turns rows written "{a,b},{c,d}" into the text that spreadsheet programs read: a tab after each cell, and a line feed
// after each row, except a last one that no comma follows.
std::wstring FormatTable(std::wstring_view rows);
