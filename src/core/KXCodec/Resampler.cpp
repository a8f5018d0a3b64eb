/*
 * Brings sound of varying formats to one output format and appends it to the caller's bytes. Each
 * conversion first goes through Prepare, which keeps the context while the input format stays the
 * same, so that samples held in the filter carry over to the next call. A new input format
 * replaces the context and drops what it held, unless Drain was called before.
 */
#include "KXCodec/Resampler.h"

namespace {

bool IsSixteenBit(AVSampleFormat format)
{
    return format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P;
}

} // namespace

bool Resampler::Prepare(SoundFormat input)
{
    if (m_context && input == m_input)
        return true;
    AVChannelLayout inputLayout, outputLayout;
    ff.av_channel_layout_default(&inputLayout, input.channels);
    ff.av_channel_layout_default(&outputLayout, m_output.channels);
    SwrContext* context = nullptr;
    ff.swr_alloc_set_opts2(&context, &outputLayout, m_output.sampleFormat, m_output.sampleRate, &inputLayout,
                           input.sampleFormat, input.sampleRate, 0, nullptr);
    m_context.reset(context);
    m_input = input;
    // Into 16 bits, the filter works in 16 bits: a float one costs four times as much for no sample that differs
    // audibly, and on a slow processor that was more than decoding the sound itself.
    if (m_context && IsSixteenBit(m_output.sampleFormat))
        ff.av_opt_set_int(context, "internal_sample_fmt", AV_SAMPLE_FMT_S16P, 0);
    // The options take effect in swr_init, so they have to be set before it.
    if (m_context && ff.swr_init(context) < 0)
        m_context.reset();
    return m_context != nullptr;
}

bool Resampler::Convert(const AVFrame& frame, std::vector<uint8_t>& out)
{
    return Convert({frame.sample_rate, frame.ch_layout.nb_channels, AVSampleFormat(frame.format)},
                   const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, out);
}

bool Resampler::Convert(SoundFormat input, const uint8_t** planes, int sampleCount, std::vector<uint8_t>& out)
{
    const int most = Prepare(input) ? ff.swr_get_out_samples(m_context.get(), sampleCount) : -1;
    if (most < 0)
        return false;
    const auto sampleSize = size_t(ff.av_get_bytes_per_sample(m_output.sampleFormat) * m_output.channels);
    const size_t held = out.size();
    // Grows to the upper bound, then trims to what was made. With 4 bytes per stereo sample, a
    // bound of 1056 and 1024 made, 4224 bytes are added and 4096 stay; an error leaves `out` at
    // its former length.
    out.resize(held + size_t(most) * sampleSize);
    uint8_t* target = out.data() + held;
    const int made = ff.swr_convert(m_context.get(), &target, most, planes, sampleCount);
    out.resize(held + size_t(std::max(made, 0)) * sampleSize);
    return made >= 0;
}
