#pragma once

#include "KXCodec/FFmpeg.h"

#include <vector>

struct SoundFormat {
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;

    bool operator==(const SoundFormat&) const = default;
};

// From whatever comes to one format, whose samples are interleaved or of one channel.
class Resampler {
public:
    explicit Resampler(SoundFormat output) : m_output(output) {}

    // These append to `out`.
    bool Convert(const AVFrame& frame, std::vector<uint8_t>& out);
    bool Convert(SoundFormat input, const uint8_t** planes, int sampleCount, std::vector<uint8_t>& out);
    // The samples that the filter still holds.
    bool Drain(std::vector<uint8_t>& out) { return !m_context || Convert(m_input, nullptr, 0, out); }

private:
    bool Prepare(SoundFormat input);

    const SoundFormat m_output;
    SoundFormat m_input;
    FFmpegPtr<SwrContext> m_context;
};
