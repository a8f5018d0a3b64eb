// Byte strings and their little-endian fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Bytes beyond the end read as zero.
uint32_t Get16(ByteView bytes, size_t offset);
uint32_t Get32(ByteView bytes, size_t offset);

void Put16(Bytes& bytes, size_t offset, size_t value);
void Put32(Bytes& bytes, size_t offset, size_t value);
void PutText(Bytes& bytes, size_t offset, std::string_view text);
void Append(Bytes& bytes, ByteView more);

Bytes ToBytes(std::string_view text);

// The text up to the first zero byte.
std::string ToText(ByteView bytes);

// Throws std::runtime_error when the file cannot be read.
Bytes ReadFile(const std::string& path);

} // namespace sim
