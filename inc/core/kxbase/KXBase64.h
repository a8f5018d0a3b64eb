#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// RFC 4648, with padding and without line breaks. False, and an empty text, when there are no bytes.
bool KX_Base64Encode(std::string& text, const void* bytes, size_t count);

// Line breaks are skipped, any other character outside the alphabet counts as zero bits, and a last partial group is
// ignored. False only for a null text.
bool KX_Base64Decode(std::vector<uint8_t>& bytes, std::string_view text, bool trimZeros = false);
