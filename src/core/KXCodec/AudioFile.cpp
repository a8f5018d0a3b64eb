#include "KXCodec/AudioFile.h"

#include "KXCodec/Resampler.h"

#include <algorithm>

namespace {

constexpr AVSampleFormat kSampleFormats[] = {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLT};
// A small file can claim days of sound, and all of it has to fit into the browser's memory, twice.
constexpr size_t kLargestOutput = 128 << 20;

int Read(void* reader, uint8_t* buffer, int size)
{
    auto& in = *static_cast<ByteReader*>(reader);
    const ByteSpan bytes = in.Bytes(std::min(size_t(size), in.Remaining()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    return bytes.empty() ? AVERROR_EOF : int(bytes.size());
}

int64_t Seek(void* reader, int64_t offset, int whence)
{
    auto& in = *static_cast<ByteReader*>(reader);
    if (whence == AVSEEK_SIZE)
        return int64_t(in.Size());
    if (whence != SEEK_SET || offset < 0 || uint64_t(offset) > in.Size())
        return AVERROR(EINVAL);
    return int64_t(in.Seek(size_t(offset)).Position());
}

// The file comes from a web page, and a playlist would have us open whatever it names.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

} // namespace

bool IConvertFFMPEG::OpenInput(ByteSpan file)
{
    constexpr int kBufferSize = 32768;
    m_in = ByteReader(file);
    m_io.reset(ff.avio_alloc_context(static_cast<uint8_t*>(ff.av_malloc(kBufferSize)), kBufferSize, 0, &m_in, Read,
                                     nullptr, Seek));
    AVFormatContext* format = m_io && m_io->buffer ? ff.avformat_alloc_context() : nullptr;
    if (!format)
        return false;
    format->pb = m_io.get();
    format->io_open = RefuseNestedOpen;
    // Some playlist demuxers open their entries in contexts of their own, which inherit only this list.
    format->protocol_whitelist = ff.av_strdup("none");
    const bool opened = ff.avformat_open_input(&format, nullptr, nullptr, nullptr) >= 0;
    m_format.reset(format);
    return opened && ff.avformat_find_stream_info(format, nullptr) >= 0;
}

// The stream's index, or a negative number.
int IConvertFFMPEG::OpenAudioStream()
{
    const AVCodec* decoder = nullptr;
    const int stream = ff.av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    const auto configure = [&](AVCodecContext& context) {
        ff.avcodec_parameters_to_context(&context, m_format->streams[stream]->codecpar);
        context.pkt_timebase = m_format->streams[stream]->time_base;
    };
    return stream >= 0 && OpenContext(decoder, configure) == kOk ? stream : kFailed;
}

bool IConvertFFMPEG::DecodeFile(ByteSpan file, const IKXConvertVideo::PcmFormat& format, std::vector<uint8_t>& pcm)
{
    const FFmpegPtr<AVPacket> packet(ff.av_packet_alloc());
    const int stream = packet && OpenInput(file) ? OpenAudioStream() : kFailed;
    if (stream < 0)
        return false;

    Resampler resampler({format.sampleRate, format.channels, kSampleFormats[size_t(format.sampleFormat)]});
    const auto decode = [&](const AVPacket* input) {
        if (ff.avcodec_send_packet(m_context.get(), input) < 0)
            return false;
        while (const FFmpegPtr<AVFrame> frame = TakeFrame()) {
            if (!resampler.Convert(*frame, pcm) || pcm.size() > kLargestOutput)
                return false;
        }
        return true;
    };
    for (; ff.av_read_frame(m_format.get(), packet.get()) >= 0; ff.av_packet_unref(packet.get())) {
        if (packet->stream_index == stream && !decode(packet.get()))
            return false;
    }
    return decode(nullptr) && resampler.Drain(pcm);
}
