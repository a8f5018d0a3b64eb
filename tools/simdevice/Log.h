// What the simulated device has seen.
#pragma once

#include "simdevice/Bytes.h"

#include <chrono>

namespace sim {

inline constexpr size_t kHeaderSize = 32;

enum class Role {
    Unknown, // neither logged in nor bound
    Main,
    Media,   // the sub-link of one channel
    Service, // the sub-link for playback and talk
    Session,
};

struct Connection {
    int id = 0; // from 1, in order of arrival
    Role role = Role::Unknown;
    bool open = true;
    bool ipv6 = false;
    uint32_t loginId = 0;
    int channel = -1; // of a media sub-link
};

// A packet of the device protocol, a session's message (its set-up included), or the text of a relay handshake.
struct Request {
    int connection = 0;
    bool session = false;
    Bytes bytes;
    std::chrono::steady_clock::time_point arrival{};

    uint8_t Command() const { return bytes.front(); }
    uint8_t operator[](size_t offset) const { return bytes.at(offset); }
    ByteView Body() const { return ByteView(bytes).subspan(kHeaderSize); }
};

// A firmware image, or one of the files of a calibration upload.
struct Upload {
    Bytes data;
    bool session = false;
    uint8_t kind = 0;
    uint32_t value = 0; // calibration: bytes 25-28 of its blocks
    uint8_t marker = 0; // calibration: byte 29
    bool ended = false;
};

} // namespace sim
