#include "KXCodec/AudioCodec.h"

#include "kxbase/KXLog.h"

#include <algorithm>

namespace {

constexpr int kMessageWork = kMessageUser;
constinit CKXSharedPool g_audioPool(1, "IAudioCodec", kLevelPool);

constexpr SoundFormat kPcm{kAudioSampleRate, 1, AV_SAMPLE_FMT_S16};
constexpr SoundFormat kAacInput{kAudioSampleRate, 1, AV_SAMPLE_FMT_FLTP};
constexpr int kAacBitRate = 24000;
// Some seconds of sound, whatever the codec. A codec that falls further behind drops the oldest, so that the sound
// is not delayed without end.
constexpr size_t kMostPending = 128;

struct DecoderKind {
    int codec;
    AVCodecID id;
    int bitsPerSample;
};
constexpr DecoderKind kDecoders[] = {{kCodecAac, AV_CODEC_ID_AAC, 0},
                                     {kCodecG726, AV_CODEC_ID_ADPCM_G726LE, 5},
                                     {kCodecG726Ex, AV_CODEC_ID_ADPCM_G726, 4}};

const DecoderKind* FindDecoderKind(int codec)
{
    const auto* kind = std::find_if(std::begin(kDecoders), std::end(kDecoders),
                                    [&](const DecoderKind& each) { return each.codec == codec; });
    return kind != std::end(kDecoders) ? kind : nullptr;
}

void SetFormat(AVCodecContext& context, const SoundFormat& format)
{
    context.sample_rate = format.sampleRate;
    context.sample_fmt = format.sampleFormat;
    ff.av_channel_layout_default(&context.ch_layout, format.channels);
}

int MakePacket(int codec, ByteSpan payload, const CPacket& source, KXPtr<CPacket>& packet)
{
    packet = KX_CreateAudioPacket(codec, payload);
    if (!packet)
        return kOutOfMemory;
    packet->SetTime(source.GetTime());
    return kOk;
}

} // namespace

int IAudioCodecFFMPEG::Open(bool isEncoder, const AudioInput& input)
{
    const int result = isEncoder ? OpenEncoder(input.codec) : OpenDecoder(input.codec);
    if (result != kOk)
        return result;
    m_resampler.emplace(isEncoder ? kAacInput : kPcm);
    m_unencoded.clear();
    KX_Log("IAudioCodecFFMPEG::Open---->codec = %d, freq = %d, channum = %d\n", input.codec, input.sampleRate,
           input.channels);
    return kOk;
}

int IAudioCodecFFMPEG::OpenDecoder(int codec)
{
    const DecoderKind* kind = FindDecoderKind(codec);
    return OpenContext(kind ? ff.avcodec_find_decoder(kind->id) : nullptr, [&](AVCodecContext& context) {
        SetFormat(context, kPcm);
        context.bits_per_coded_sample = kind->bitsPerSample;
        context.bit_rate = kind->bitsPerSample * kAudioSampleRate;
    });
}

int IAudioCodecFFMPEG::OpenEncoder(int codec)
{
    return OpenContext(codec == kCodecPcm ? ff.avcodec_find_encoder(AV_CODEC_ID_AAC) : nullptr,
                       [](AVCodecContext& context) {
                           SetFormat(context, kAacInput);
                           context.bit_rate = kAacBitRate;
                           context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
                       });
}

int IAudioCodecFFMPEG::Decode(const CPacket& packet, KXPtr<CPacket>& pcm)
{
    if (const int result = SendPayload(packet); result != kOk)
        return result == kBadData ? kBadData : kFailed;
    // One packet may hold several frames, and any that is left makes the next send fail.
    std::vector<uint8_t> samples;
    bool decoded = false;
    while (const FFmpegPtr<AVFrame> frame = TakeFrame())
        decoded |= m_resampler->Convert(*frame, samples);
    return decoded ? MakePacket(kCodecPcm, samples, packet, pcm) : kFailed;
}

bool IAudioCodecFFMPEG::SendBufferedFrame()
{
    const size_t size = size_t(m_context->frame_size) * sizeof(float);
    const FFmpegPtr<AVFrame> frame(ff.av_frame_alloc());
    if (!frame || m_unencoded.size() < size)
        return false;
    frame->format = m_context->sample_fmt;
    frame->ch_layout = m_context->ch_layout;
    frame->nb_samples = m_context->frame_size;
    if (ff.av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    std::copy_n(m_unencoded.begin(), size, frame->data[0]);
    m_unencoded.erase(m_unencoded.begin(), m_unencoded.begin() + ptrdiff_t(size));
    return ff.avcodec_send_frame(m_context.get(), frame.get()) >= 0;
}

int IAudioCodecFFMPEG::Encode(const CPacket& packet, KXPtr<CPacket>& aac)
{
    const uint8_t* samples = packet.Payload().data();
    const int count = int(packet.Payload().size() / sizeof(int16_t));
    if (!m_resampler->Convert({packet.GetSampleRate(), 1, AV_SAMPLE_FMT_S16}, &samples, count, m_unencoded) ||
        !SendBufferedFrame())
        return kFailed;
    const FFmpegPtr<AVPacket> encoded = TakePacket();
    return encoded ? MakePacket(kCodecAac, {encoded->data, size_t(encoded->size)}, packet, aac) : kFailed;
}

int IAudioCodec::Open(bool encoder)
{
    const CKXGuard guard(m_pendingLock);
    m_isEncoder = encoder;
    if (!m_pool) {
        m_pool = g_audioPool.Acquire();
        m_pool->Attach(this, KXCallback<&IAudioCodec::Step>);
    }
    return kOk;
}

int IAudioCodec::Close()
{
    std::shared_ptr<CKXThreadPool> pool;
    {
        const CKXGuard guard(m_pendingLock);
        pool.swap(m_pool);
        m_pending.clear();
    }
    // Detaching waits for a running step, which takes both locks.
    if (pool)
        pool->Detach(this, KXCallback<&IAudioCodec::Step>);
    const CKXGuard guard(m_codecLock);
    m_ffmpeg.Close();
    return kOk;
}

int IAudioCodec::Decode(CPacket* packet)
{
    if (!packet)
        return kBadArgument;
    const CKXGuard guard(m_pendingLock);
    const int codec = packet->GetMediaType();
    if (!packet->IsAudioFrame() || (m_isEncoder ? codec != kCodecPcm : !FindDecoderKind(codec)))
        return kNotSupported;
    if (m_pending.size() == kMostPending)
        m_pending.pop_front();
    m_pending.push_back(KXRetain(packet));
    if (m_pool)
        m_pool->PostToContext(this, kMessageWork);
    return kOk;
}

bool IAudioCodec::IsBusy() const
{
    const CKXGuard guard(m_pendingLock);
    return !m_pending.empty();
}

int IAudioCodec::Convert(const CPacket* packet, KXPtr<CPacket>& pcm)
{
    return packet ? Code(*packet, false, pcm) : kBadArgument;
}

int IAudioCodec::Code(const CPacket& packet, bool encode, KXPtr<CPacket>& result)
{
    const CKXGuard guard(m_codecLock);
    const AudioInput input{packet.GetMediaType(), packet.GetSampleRate(), KX_GetAudioChannelByte(packet)};
    if (m_openFor != std::pair(encode, input))
        m_ffmpeg.Close();
    m_openFor = {encode, input};
    if (!m_ffmpeg.IsOpen() && m_ffmpeg.Open(encode, input) != kOk)
        return kWrongState;
    return encode ? m_ffmpeg.Encode(packet, result) : m_ffmpeg.Decode(packet, result);
}

void IAudioCodec::Step(const CKXMessageT*, uint64_t, int*)
{
    // A subscriber may release the codec, which must last until the loop has looked for the next packet. None is
    // had while another thread destroys it, and that waits for this step.
    const KXPtr<IAudioCodec> self = KXTryRetain(this);
    if (!self)
        return;
    while (const std::optional<std::pair<KXPtr<CPacket>, bool>> work = TakePending()) {
        const auto& [packet, encode] = *work;
        if (KXPtr<CPacket> result; Code(*packet, encode, result) == kOk)
            Emit(encode ? KXEvent::AudioEncoded : KXEvent::AudioDecoded, result.Get());
    }
}

std::optional<std::pair<KXPtr<CPacket>, bool>> IAudioCodec::TakePending()
{
    const CKXGuard guard(m_pendingLock);
    if (m_pending.empty())
        return std::nullopt;
    KXPtr<CPacket> packet = std::move(m_pending.front());
    m_pending.pop_front();
    return std::pair(std::move(packet), m_isEncoder);
}
