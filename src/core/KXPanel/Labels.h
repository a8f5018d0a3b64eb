// The process-wide table of texts that the page supplies in the user's language. Any thread may use it.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kLabelCount = 32;
inline constexpr size_t kMaxLabelLength = 255;

// Cuts a longer text; false for an index outside the table.
bool KX_SetLabel(int index, std::wstring_view text);
// Empty when it has not been set.
std::wstring KX_GetLabel(int index);
