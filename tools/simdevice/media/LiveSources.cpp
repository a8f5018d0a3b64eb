/*
 * Makes the sources of live video, talk sound, analytics and single stills. The Make functions
 * check for content first, so the sources themselves can rely on having some. A feed then calls
 * Next again and again, and each running source works out frame and time from its own counters
 * rather than from the wall clock. ClipStep holds no state, which lets recordings build their
 * steps with it too.
 */
#include "simdevice/media/LiveSources.h"

#include <functional>
#include <utility>

namespace sim {
namespace {

using std::chrono::milliseconds;

constexpr int kTalkFrameMs = 40;

// Two counters run here: m_index picks the frame and m_sent sets its time. They part when
// SkipToKeyFrame moves only the first.
class Camera : public Source {
public:
    Camera(ClipPtr clip, Framing framing, int64_t startMs, bool repeats)
        : m_clip(std::move(clip)), m_framing(framing), m_startMs(startMs), m_repeats(repeats)
    {
    }

    Step Next() override
    {
        if (!m_repeats && m_index >= std::ssize(m_clip->frames))
            return {};
        // The time is worked out from the count instead of being added up, so rounding does not
        // pile up: at 30 frames a second it goes 0, 33, 66, 100 ms.
        return ClipStep(*m_clip, m_framing, m_index++, m_startMs + m_sent++ * kMsPerSecond / m_clip->rate);
    }

    void SkipToKeyFrame() override
    {
        // Stays put on a key frame. The clip must have at least one, or this never ends. Near the
        // end of a clip that does not repeat, the search may run into the next round, and Next
        // then reports the end.
        while (!m_clip->frames[m_index % m_clip->frames.size()].key)
            ++m_index;
    }

private:
    ClipPtr m_clip;
    Framing m_framing;
    int64_t m_startMs;
    bool m_repeats;
    int64_t m_index = 0;
    int64_t m_sent = 0; // the clock does not jump with a skip
};

// One frame at each interval, for ever.
class Periodic : public Source {
public:
    using Writer = std::function<Bytes(size_t index, int64_t timeMs)>;

    Periodic(int intervalMs, Writer writer) : m_intervalMs(intervalMs), m_writer(std::move(writer)) {}

    Step Next() override
    {
        const int64_t index = m_index++;
        return {{m_writer(index, m_startMs + index * m_intervalMs)}, milliseconds(m_intervalMs)};
    }

private:
    int m_intervalMs;
    Writer m_writer;
    int64_t m_startMs = NowMs();
    int64_t m_index = 0;
};

class Still : public Source {
public:
    explicit Still(Bytes bytes) : m_frames{std::move(bytes)} {}
    // The first call empties m_frames, so the second gives no frames, which means the end. With no
    // duration set, both calls can fall into one pump.
    Step Next() override { return {std::exchange(m_frames, {})}; }

private:
    std::vector<Bytes> m_frames;
};

} // namespace

Source::Step ClipStep(const Clip& clip, Framing framing, int64_t index, int64_t timeMs)
{
    Source::Step step{.duration = std::chrono::microseconds(std::chrono::seconds(1)) / clip.rate};
    // The picture has to come first: RecordingSource keeps just the first frame when it plays
    // backward.
    step.frames.push_back(WriteVideo(framing, clip, clip.frames[index % clip.frames.size()], timeMs));
    if (!clip.audio.empty()) {
        // Each slice begins where the one before ended, so no sound is lost to rounding: at 30
        // frames a second the bounds are 0, 266, 533, 800.
        const int64_t first = index * kAudioRate / clip.rate;
        const int64_t end = (index + 1) * kAudioRate / clip.rate;
        step.frames.push_back(WriteAudio(framing, Samples(clip.audio, first, end - first), timeMs));
    }
    if (!clip.smart.empty()) {
        // An empty payload stands for a frame without analytics and still takes its turn in the
        // cycle.
        if (const Bytes& payload = clip.smart[index % clip.smart.size()]; !payload.empty())
            step.frames.push_back(WriteSmart({payload, clip.width, clip.height}, timeMs));
    }
    return step;
}

std::unique_ptr<Source> MakeCamera(const ClipPtr& clip, Framing framing, const Options& options)
{
    if (!clip)
        return nullptr;
    const int64_t startMs = options.liveStart ? options.liveStart->Seconds() * kMsPerSecond : NowMs();
    return std::make_unique<Camera>(clip, framing, startMs, options.liveRepeats);
}

std::unique_ptr<Source> MakeMicrophone(Framing framing, const Options& options)
{
    if (options.talkAudio.empty())
        return nullptr;
    const Voice voice = options.talkVoice;
    // 40 ms are 320 bytes of A-law, 640 of PCM and 160 of G726.
    const size_t frameBytes = BytesPerSecond(voice) * kTalkFrameMs / kMsPerSecond;
    // The lambda holds its own copy of the sound, so the source does not depend on the lifetime of
    // the options.
    return std::make_unique<Periodic>(kTalkFrameMs, [=, sound = options.talkAudio](size_t index, int64_t timeMs) {
        return WriteAudio(framing, Samples(sound, index * frameBytes, frameBytes), timeMs, voice);
    });
}

std::unique_ptr<Source> MakeAnalytics(const Channel& channel, const Options& options)
{
    if (channel.smart.empty())
        return nullptr;
    return std::make_unique<Periodic>(options.smartIntervalMs, [packets = channel.smart](size_t index, int64_t timeMs) {
        return WriteSmart(packets[index % packets.size()], timeMs);
    });
}

std::unique_ptr<Source> MakeStill(Bytes bytes)
{
    return bytes.empty() ? nullptr : std::make_unique<Still>(std::move(bytes));
}

} // namespace sim
