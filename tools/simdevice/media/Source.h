#pragma once

#include "simdevice/Bytes.h"

#include <chrono>

namespace sim {

// Produces the frames of one stream.
class Source {
public:
    struct Step {
        std::vector<Bytes> frames; // none: the stream has ended
        std::chrono::microseconds duration{};
    };

    virtual ~Source() = default;
    virtual Step Next() = 0;
    virtual void SkipToKeyFrame() {}

    // Speed n > 1 is n times faster, n < -1 is slower by -n.
    virtual void Steer(bool /*backward*/, int /*speed*/) {}
};

} // namespace sim
