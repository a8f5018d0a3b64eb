#pragma once

#include "devicelib/protocol/PackedTime.h"

#include <optional>

namespace GX_LIB {

// Device frames carry whole seconds, and only on key frames. So the first key frame sets this clock, and from then on
// it runs by the frame rate alone.
class FrameClock {
public:
    // A playback begins a little before its start time; the clock is set once more at the first key frame from then on.
    explicit FrameClock(std::optional<DvrPackedTime> gateTime) : m_gateTime(gateTime) {}

    void OnKeyFrame(DvrPackedTime time, int frameRate);
    void OnPredictedFrame() { Advance(); }

    // 0 before the first key frame.
    DvrPackedTime Time() const { return m_time; }
    int Milliseconds() const { return m_milliseconds; }

private:
    void Advance();

    std::optional<DvrPackedTime> m_gateTime; // none once it is reached
    DvrPackedTime m_time = 0;
    int m_milliseconds = 0;
    int m_intervalMs = 40;
};

} // namespace GX_LIB
