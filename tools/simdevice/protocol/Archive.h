// Finding recordings.
#pragma once

#include "simdevice/State.h"

namespace sim {

// One page of a record search, in one or more packets.
Bytes SearchAnswer(const Options& options, const Request& search);

// With the start that the device shows, for a play.
Recording AsShown(const Options& options, const Recording& recording);

// By the position that a search gave, or else by channel and the device's time. Null when there is none.
const Recording* FindRecording(const Options& options, int channel, uint8_t disk, uint32_t cluster);
const Recording* FindRecording(const Options& options, int channel, DateTime from, DateTime to, bool picture);

std::string Describe(const Options& options, size_t index);

} // namespace sim
