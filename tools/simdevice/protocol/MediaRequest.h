// Reads the request that opens and closes live streams.
#pragma once

#include "simdevice/State.h"

namespace sim {

struct StreamChange {
    int channel = 0;
    int stream = 0;
    bool open = false;
    std::optional<uint16_t> udpPort;
    bool multicast = false;
};

// The library counts extra channels from 0 and sizes its table by the group that it addresses; the DVR client counts
// through all channels.
enum class Dialect { Library, DvrClient };

// Nothing when the request is malformed.
std::optional<std::vector<StreamChange>> ReadMediaRequest(const State& state, Dialect dialect, const Request& request);

} // namespace sim
