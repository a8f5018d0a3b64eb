/*
 * Decodes single packets into pictures and encodes I420 pictures as JPEG. IVideoCodec passes its
 * calls to the coder that Open creates, and answers kWrongState without one. A send opens the
 * FFmpeg context on demand, and the receive that follows closes it once it has its result. Unless
 * told otherwise, Open also attaches the object to the decoder pool, whose passes go out as
 * TimerFired events.
 */
#include "KXCodec/VideoCodec.h"

#include "KXCodec/VideoDecoder.h"

#include <algorithm>

namespace {

constexpr AVRational kFrameRate = {25, 1};
// Of 2 (best) to 31. Left to itself the encoder would aim at a video's bit rate, and make blocks of a still.
constexpr int kJpegQuantiser = 3;

// Clears the lowest bit: 7 becomes 6, and 6 stays.
int EvenBelow(int value)
{
    return value & ~1;
}

// Chroma has one sample for two pixels, so a crop starts on an even position.
std::optional<KXPlanes> Cropped(KXPlanes planes, const KXRect& crop)
{
    // Grows the crop to even edges and holds it inside the picture. In a picture 100 wide, left 5
    // and right 9 become 4 and 10, while right 100 would become 102 and is held to 100.
    const KXRect area{EvenBelow(std::max(crop.left, 0)), EvenBelow(std::max(crop.top, 0)),
                      std::min(planes.width, EvenBelow(std::min(crop.right, planes.width)) + 2),
                      std::min(planes.height, EvenBelow(std::min(crop.bottom, planes.height)) + 2)};
    if (area.IsEmpty())
        return std::nullopt;
    for (size_t plane = 0; plane < kPlaneCount; ++plane) {
        // Chroma is halved both ways: for top 10 and left 4, luma moves by 10 rows and 4 bytes,
        // chroma by 5 rows and 2 bytes. No pixels are copied, so the result is valid only as long
        // as the picture's memory.
        const int shift = plane == kPlaneY ? 0 : 1;
        planes.data[plane] += ptrdiff_t(area.top >> shift) * planes.strides[plane] + (area.left >> shift);
    }
    planes.width = area.Width();
    planes.height = area.Height();
    return planes;
}

} // namespace

int IVideoCodecFFMPEG::SendPacket(const CPacket* packet)
{
    if (m_isEncoder || !packet)
        return kNotSupported;
    const KXSize size{packet->GetWidth(), packet->GetHeight()};
    // An open context belongs to one size and codec, so a packet that differs in either starts a
    // new one.
    if (size != m_size || packet->GetMediaType() != m_codec)
        Close();
    m_size = size;
    m_codec = packet->GetMediaType();
    if (size.IsEmpty() || VideoKindOf(m_codec) == kCodecNone)
        return kBadArgument;
    // A decoder needs no settings, as it reads them from the stream.
    const int result = IsOpen() ? kOk : OpenContext(FindVideoDecoder(m_codec), [](AVCodecContext&) {});
    return result == kOk ? SendPayload(*packet) : result;
}

int IVideoCodecFFMPEG::ReceivePicture(KXPtr<CKXPacketPIC>& picture)
{
    if (m_isEncoder || !IsOpen())
        return m_isEncoder ? kNotSupported : kWrongState;
    picture.Reset();
    FFmpegPtr<AVFrame> frame = TakeFrame();
    // The context stays open here, so the caller can send a further packet and ask again.
    if (!frame)
        return kEmpty;
    picture = ToPicture(std::move(frame));
    // The next packet then starts with a fresh decoder. The picture outlives the context, because
    // the frame holds its own references to the buffers.
    Close();
    return picture ? kOk : kOutOfMemory;
}

int IVideoCodecFFMPEG::OpenEncoder(KXSize size)
{
    // An encoder's size is fixed once it is open, so only pictures of the same size can share it.
    if (size != m_size)
        Close();
    m_size = size;
    if (IsOpen() || size.IsEmpty())
        return IsOpen() ? kOk : kBadArgument;
    return OpenContext(ff.avcodec_find_encoder(AV_CODEC_ID_MJPEG), [&](AVCodecContext& context) {
        context.width = size.width;
        context.height = size.height;
        // The first format that the encoder lists. SendPlanes passes I420 planes on unconverted,
        // so it has to be one of that layout.
        context.pix_fmt = context.codec->pix_fmts[0];
        context.framerate = kFrameRate;
        // FFmpeg does not open a video encoder without a time base; this one is 1/25 of a second.
        context.time_base = av_inv_q(kFrameRate);
        // Equal limits leave the rate control no choice of quantiser.
        context.qmin = context.qmax = kJpegQuantiser;
    });
}

int IVideoCodecFFMPEG::SendPlanes(const KXPlanes& planes)
{
    if (!m_isEncoder || (m_codec != kCodecJpeg && m_codec != kCodecMjpeg))
        return kNotSupported;
    if (planes.format != KXPixelFormat::I420)
        return kBadArgument;
    if (const int result = OpenEncoder({planes.width, planes.height}); result != kOk)
        return result;

    // The frame borrows the caller's planes without a buffer reference. FFmpeg copies such a
    // frame, so the planes need to last only until the send returns.
    const FFmpegPtr<AVFrame> frame(ff.av_frame_alloc());
    if (!frame)
        return kOutOfMemory;
    frame->format = m_context->pix_fmt;
    frame->width = planes.width;
    frame->height = planes.height;
    size_t index = 0;
    // `index` counts in FFmpeg's order of Y, U, V, while `plane` is the place in KXPlanes, where U
    // and V are swapped.
    for (size_t plane : {kPlaneY, kPlaneU, kPlaneV}) {
        frame->data[index] = const_cast<uint8_t*>(planes.data[plane]);
        frame->linesize[index++] = planes.strides[plane];
    }
    if (ff.avcodec_send_frame(m_context.get(), frame.get()) >= 0)
        return kOk;
    // Lets the next picture begin with a new encoder.
    Close();
    return kFailed;
}

int IVideoCodecFFMPEG::SendPicture(const CKXPacketPIC* picture, const KXRect* crop)
{
    if (!m_isEncoder)
        return kNotSupported;
    if (!picture || picture->Width() == 0 || picture->Height() == 0)
        return kBadArgument;
    if (picture->Format() != KXPixelFormat::I420)
        return kNotSupported;
    const std::optional<KXPlanes> planes = crop ? Cropped(picture->Planes(), *crop) : picture->Planes();
    return planes ? SendPlanes(*planes) : kFailed;
}

int IVideoCodecFFMPEG::ReceivePacket(KXPtr<CPacket>& packet)
{
    if (!m_isEncoder || !IsOpen())
        return m_isEncoder ? kWrongState : kNotSupported;
    const FFmpegPtr<AVPacket> jpeg = TakePacket();
    // Closes before the check, so a failure leaves no open encoder behind either. The packet owns
    // its data and outlives the context, and m_size is kept for the header below.
    Close();
    if (!jpeg)
        return kFailed;
    packet = CPacket::Create(kFramePicture, kCodecJpeg, {jpeg->data, size_t(jpeg->size)});
    if (!packet)
        return kOutOfMemory;
    packet->SetWidth(m_size.width);
    packet->SetHeight(m_size.height);
    return kOk;
}

int IVideoCodec::Open(bool withoutPool, bool encoder, int codec)
{
    // A second Open is refused until Close has dropped the coder.
    if (m_coder)
        return kWrongState;
    m_coder.emplace(encoder, codec);
    if (!withoutPool) {
        m_pool = AcquireDecoderPool();
        m_pool->Attach(this, KXCallback<&IVideoCodec::OnPass>);
    }
    return kOk;
}

int IVideoCodec::Close()
{
    // Detaches while the pool is still held. Closing again finds both members empty and returns
    // kOk, so the destructor can call this after an explicit Close.
    if (m_pool)
        m_pool->Detach(this, KXCallback<&IVideoCodec::OnPass>);
    m_pool.reset();
    m_coder.reset();
    return kOk;
}

void IVideoCodec::OnPass(const CKXMessageT* message, uint64_t, int* wait)
{
    // The address of `wait` travels as an integer, which a listener has to cast back to reach the
    // value.
    Emit(KXEvent::TimerFired, const_cast<CKXMessageT*>(message), reinterpret_cast<intptr_t>(wait));
}

int IVideoCodec::Decode(const CPacket* packet, KXPtr<CKXPacketPIC>& picture)
{
    // A successful send can still end in kEmpty, when the decoder has no frame to give yet.
    const int result = SendPacket(packet);
    return result == kOk ? ReceivePicture(picture) : result;
}

int IVideoCodec::SendPacket(const CPacket* packet)
{
    return m_coder ? m_coder->SendPacket(packet) : kWrongState;
}

int IVideoCodec::ReceivePicture(KXPtr<CKXPacketPIC>& picture)
{
    return m_coder ? m_coder->ReceivePicture(picture) : kWrongState;
}

int IVideoCodec::Encode(const KXPlanes& planes, KXPtr<CPacket>& packet)
{
    const int result = m_coder ? m_coder->SendPlanes(planes) : kWrongState;
    return result == kOk ? ReceivePacket(packet) : result;
}

int IVideoCodec::EncodeCrop(const CKXPacketPIC* picture, const KXRect* crop, KXPtr<CPacket>& packet)
{
    const int result = SendPicture(picture, crop);
    return result == kOk ? ReceivePacket(packet) : result;
}

int IVideoCodec::SendPicture(const CKXPacketPIC* picture, const KXRect* crop)
{
    return m_coder ? m_coder->SendPicture(picture, crop) : kWrongState;
}

int IVideoCodec::ReceivePacket(KXPtr<CPacket>& packet)
{
    return m_coder ? m_coder->ReceivePacket(packet) : kWrongState;
}
