#pragma once

#include "simdevice/media/Frames.h"
#include "simdevice/media/Source.h"

namespace sim {

int64_t FrameCount(const Recording& video);

// Plays a recorded video from the key frame at or before a time: forward up to `end`, or backward by key frames.
class RecordingSource : public Source {
public:
    RecordingSource(const Recording& video, Framing framing, DateTime from, DateTime end, bool backward);

    Step Next() override;
    void Steer(bool backward, int speed) override;

private:
    int64_t IndexAt(DateTime time) const;
    int64_t KeyFrameUpTo(int64_t index) const;

    ClipPtr m_clip;
    Framing m_framing;
    int64_t m_startSeconds;
    int64_t m_count;
    int64_t m_end;
    int64_t m_index;
    bool m_backward;
    int m_speed = 1;
};

} // namespace sim
