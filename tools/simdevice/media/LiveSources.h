// The streams that happen now, as opposed to recordings.
#pragma once

#include "simdevice/media/Frames.h"
#include "simdevice/media/Source.h"

namespace sim {

// Frame `index` of a repeating clip, with its sound and analytics.
Source::Step ClipStep(const Clip& clip, Framing framing, int64_t index, int64_t timeMs);

// Each gives null when there is nothing to send.
std::unique_ptr<Source> MakeCamera(const ClipPtr& clip, Framing framing, const Options& options);
std::unique_ptr<Source> MakeMicrophone(Framing framing, const Options& options);
std::unique_ptr<Source> MakeAnalytics(const Channel& channel, const Options& options);

// Gives these bytes once.
std::unique_ptr<Source> MakeStill(Bytes bytes);

} // namespace sim
