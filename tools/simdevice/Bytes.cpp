/*
 * Reads and writes little-endian numbers and text at byte offsets, and loads whole files. Reading
 * a number past the end yields zeros, whereas writing one there throws std::out_of_range, so a
 * buffer must have its full size before its fields are filled in.
 */
#include "simdevice/Bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sim {

uint32_t Get16(ByteView bytes, size_t offset)
{
    const auto at = [&](size_t index) -> uint32_t { return index < bytes.size() ? bytes[index] : 0; };
    // The lower byte comes first: 34 12 in hexadecimal reads as 0x1234.
    return at(offset) | at(offset + 1) << 8;
}

uint32_t Get32(ByteView bytes, size_t offset)
{
    return Get16(bytes, offset) | Get16(bytes, offset + 2) << 16;
}

void Put16(Bytes& bytes, size_t offset, size_t value)
{
    // Only the low 16 bits are stored, which Put32 relies on for its lower half.
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, size_t offset, size_t value)
{
    Put16(bytes, offset, value);
    Put16(bytes, offset + 2, value >> 16);
}

void PutText(Bytes& bytes, size_t offset, std::string_view text)
{
    // Text that is too long is cut, and no zero is added after it. The offset must not exceed the
    // size, or the subtraction wraps around.
    std::copy_n(text.begin(), std::min(text.size(), bytes.size() - offset), bytes.begin() + offset);
}

void Append(Bytes& bytes, ByteView more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

Bytes ToBytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::string ToText(ByteView bytes)
{
    return {bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)};
}

Bytes ReadFile(const std::string& path)
{
    Bytes bytes(std::filesystem::file_size(path));
    std::ifstream file(path, std::ios::binary);
    // A file that yields fewer bytes than its size promised counts as a failure.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

} // namespace sim
