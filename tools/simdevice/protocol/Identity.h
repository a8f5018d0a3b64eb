// What the device says about itself.
#pragma once

#include "simdevice/State.h"

namespace sim {

Bytes ProbeAnswer(const Options& options);
Bytes LoginAnswer(const State& state, uint32_t loginId);
Bytes InformationAnswer(const State& state, const Request& query);
Bytes NetworkRecord(const Options& options);
Bytes Announcement(const Options& options);

// Nothing when the request is not a query for an item that the device has.
std::optional<Bytes> ItemAnswer(const Options& options, const Request& query);

} // namespace sim
