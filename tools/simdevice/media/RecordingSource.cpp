/*
 * Plays a recording by frame index, counted from its start, with the clip repeated to fill its
 * length. IndexAt turns times into indexes, and KeyFrameUpTo moves back to where decoding can
 * begin. Next builds a step and then adapts its length to direction and speed.
 */
#include "simdevice/media/RecordingSource.h"

#include "simdevice/media/LiveSources.h"

#include <algorithm>

namespace sim {

int64_t FrameCount(const Recording& video)
{
    // 60 seconds at 25 frames a second are 1500 frames, however short the clip; 0 seconds means
    // the clip once.
    return video.seconds ? int64_t{video.seconds} * video.clip->rate : std::ssize(video.clip->frames);
}

// IndexAt uses m_clip, m_startSeconds and m_count, so these must stay declared before m_end and
// m_index.
RecordingSource::RecordingSource(const Recording& video, Framing framing, DateTime from, DateTime end, bool backward)
    : m_clip(video.clip), m_framing(framing), m_startSeconds(video.start.Seconds()), m_count(FrameCount(video)),
      m_end(IndexAt(end)), m_index(KeyFrameUpTo(std::min(IndexAt(from), m_count - 1))), m_backward(backward)
{
    // A client takes no notice of an end that comes before any media.
    m_end = std::max(m_end, m_index + 1);
}

Source::Step RecordingSource::Next()
{
    if (m_backward ? m_index < 0 : m_index >= m_end)
        return {};

    const int64_t timeMs = m_startSeconds * kMsPerSecond + m_index * kMsPerSecond / m_clip->rate;
    Step step = ClipStep(*m_clip, m_framing, m_index, timeMs);
    const int64_t next = m_backward ? KeyFrameUpTo(m_index - 1) : m_index + 1;
    if (m_backward) {
        step.frames.resize(1);
        // The one picture stands for all frames jumped over: from 50 back to a key frame at 25, it
        // lasts 25 frame times.
        step.duration *= m_index - next;
    }
    m_index = next;

    if (m_speed > 1)
        step.duration /= m_speed;
    else if (m_speed < -1)
        step.duration *= -m_speed;
    return step;
}

void RecordingSource::Steer(bool backward, int speed)
{
    // After the end m_index may be -1 or m_count, so it is brought back into range before the
    // search.
    if (backward != m_backward)
        m_index = KeyFrameUpTo(std::clamp<int64_t>(m_index, 0, m_count - 1));
    m_backward = backward;
    m_speed = speed;
}

int64_t RecordingSource::IndexAt(DateTime time) const
{
    return std::clamp<int64_t>((time.Seconds() - m_startSeconds) * m_clip->rate, 0, m_count);
}

// Gives -1 when no key frame is left, which ends backward play.
int64_t RecordingSource::KeyFrameUpTo(int64_t index) const
{
    while (index >= 0 && !m_clip->frames[index % m_clip->frames.size()].key)
        --index;
    return index;
}

} // namespace sim
