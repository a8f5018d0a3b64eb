#pragma once

#include <span>
#include <string_view>

// Reads a text by a pattern in which "%d" stands for a decimal number and everything else for itself, as sscanf does
// but without its undefined cases: a number that does not fit ends the reading. Gives how many numbers were stored;
// the others stay as they were.
size_t ScanNumbers(std::string_view text, std::string_view pattern, std::span<int> numbers);
