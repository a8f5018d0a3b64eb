/*
 * Feeds packets to the FFmpeg context that a derived coder has opened and takes frames or packets
 * back from it, chooses the decoder for a codec number, and turns a decoded frame into an I420
 * picture. A coder calls SendPayload first and TakeFrame or TakePacket afterwards; ToPicture then
 * takes over the frame.
 */
#include "KXCodec/CodecFFMPEG.h"

#include <mutex>

namespace {

FFmpegPtr<AVFrame> ConvertTo420(const AVFrame& source)
{
    FFmpegPtr<AVFrame> target(ff.av_frame_alloc());
    if (!target)
        return nullptr;
    // Keep the range of the values, as a picture that needs no conversion does.
    target->format = source.color_range == AVCOL_RANGE_JPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    target->width = source.width;
    target->height = source.height;
    const FFmpegPtr<SwsContext> scaler(ff.sws_getContext(source.width, source.height, AVPixelFormat(source.format),
                                                         source.width, source.height, AVPixelFormat(target->format),
                                                         SWS_BILINEAR, nullptr, nullptr, nullptr));
    // The target's format, width and height must be set by now, as av_frame_get_buffer sizes the
    // planes from them.
    if (!scaler || ff.av_frame_get_buffer(target.get(), 0) < 0 ||
        ff.sws_scale(scaler.get(), source.data, source.linesize, 0, source.height, target->data, target->linesize) < 0)
        return nullptr;
    return target;
}

} // namespace

ICodecFFMPEG::ICodecFFMPEG()
{
    // Damaged frames are everyday business here, and the host's error stream is not ours.
    static std::once_flag silenced;
    // FFmpeg's log level belongs to the whole process, so the first coder sets it for all later
    // ones.
    std::call_once(silenced, ff.av_log_set_level, AV_LOG_QUIET);
}

int ICodecFFMPEG::SendPayload(const CPacket& packet, int64_t tag)
{
    constexpr size_t kShortestPayload = 4;
    const ByteSpan payload = packet.Payload();
    if (payload.size() < kShortestPayload)
        return kBadData;
    // The packet only borrows the payload. It has no buffer reference, so freeing it leaves those
    // bytes to their owner.
    const FFmpegPtr<AVPacket> input(ff.av_packet_alloc());
    if (!input)
        return kOutOfMemory;
    // FFmpeg takes its own copy, with the padding that its readers need.
    input->data = const_cast<uint8_t*>(payload.data());
    input->size = int(payload.size());
    input->pts = tag;
    if (packet.IsDamaged())
        input->flags |= AV_PKT_FLAG_CORRUPT;
    const int result = ff.avcodec_send_packet(m_context.get(), input.get());
    // After kBusy the packet has not been taken: the caller drains a frame and sends the same
    // packet again.
    return result >= 0 ? kOk : result == AVERROR(EAGAIN) ? kBusy : kFailed;
}

FFmpegPtr<AVFrame> ICodecFFMPEG::TakeFrame()
{
    FFmpegPtr<AVFrame> frame(ff.av_frame_alloc());
    return frame && ff.avcodec_receive_frame(m_context.get(), frame.get()) >= 0 ? std::move(frame) : nullptr;
}

FFmpegPtr<AVPacket> ICodecFFMPEG::TakePacket()
{
    FFmpegPtr<AVPacket> packet(ff.av_packet_alloc());
    return packet && ff.avcodec_receive_packet(m_context.get(), packet.get()) >= 0 ? std::move(packet) : nullptr;
}

// The two JPEG numbers come back unchanged, while the H.264 and H.265 numbers are each folded into
// one.
int VideoKindOf(int codec)
{
    if (codec == kCodecJpeg || codec == kCodecMjpeg)
        return codec;
    return KX_IsH264Codec(codec) ? kCodecH264 : KX_IsH265Codec(codec) ? kCodecH265 : kCodecNone;
}

const AVCodec* FindVideoDecoder(int codec)
{
    switch (VideoKindOf(codec)) {
    case kCodecNone: return nullptr;
    case kCodecH264: return ff.avcodec_find_decoder(AV_CODEC_ID_H264);
    case kCodecH265: return ff.avcodec_find_decoder(AV_CODEC_ID_HEVC);
    default: return ff.avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    }
}

KXPtr<CKXPacketPIC> ToPicture(FFmpegPtr<AVFrame> frame)
{
    // The frame must not be null here; the check below catches a failed conversion. YUVJ420P
    // differs from YUV420P only in its range of values, so both pass through untouched.
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        frame = ConvertTo420(*frame);
    if (!frame)
        return nullptr;
    // FFmpeg keeps U in plane 1 and V in plane 2, and KXPlanes the other way round. The pointers
    // are read before the frame is moved into the shared pointer, which takes its deleter along.
    const KXPlanes planes{.format = KXPixelFormat::I420,
                          .data = {frame->data[0], frame->data[2], frame->data[1]},
                          .strides = {frame->linesize[0], frame->linesize[2], frame->linesize[1]},
                          .width = frame->width,
                          .height = frame->height};
    return CKXPacketPIC::Wrap(planes, std::shared_ptr<AVFrame>(std::move(frame)));
}
