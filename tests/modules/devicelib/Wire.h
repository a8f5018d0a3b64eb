// Hand-written bytes for the tests of the device protocol.
#pragma once

#include "devicelib/protocol/Packet.h"

#include <gmock/gmock.h>

#include <sstream>

namespace GX_LIB {

// `size` zeros, but for fields written "OFFSET:HEX" or "OFFSET'TEXT": Wire("0:A9 9:64") is the version probe.
inline Bytes Wire(const std::string& fields, size_t size = kHeaderSize)
{
    Bytes bytes(size);
    std::istringstream in(fields);
    size_t offset;
    char form;
    for (std::string value; in >> offset >> form >> value;)
        for (size_t i = 0; i < value.size(); i += form == ':' ? 2 : 1)
            bytes.at(offset++) = uint8_t(form == ':' ? std::stoi(value.substr(i, 2), nullptr, 16) : value[i]);
    return bytes;
}

inline Bytes operator+(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline Bytes Copy(ByteSpan bytes)
{
    return {bytes.begin(), bytes.end()};
}

inline Bytes Word(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

inline Bytes Item(uint32_t type, const Bytes& data)
{
    return Word(type) + Word(uint32_t(data.size())) + data;
}

// A header with these fields and the body's length, and the body.
inline Bytes WithBody(const std::string& fields, const Bytes& body)
{
    Bytes header = Wire(fields);
    std::copy_n(Word(uint32_t(body.size())).begin(), 4, header.begin() + 4);
    return header + body;
}

inline Bytes Noise(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
    return bytes;
}

// Keeps the library's notes about split headers out of the test's log.
class QuietOutput {
public:
    QuietOutput() { testing::internal::CaptureStdout(); }
    ~QuietOutput() { testing::internal::GetCapturedStdout(); }
};

} // namespace GX_LIB
