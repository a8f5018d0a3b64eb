#pragma once

#include "KXCodec/FFmpeg.h"
#include "KXMedia/KXPicture.h"

class ICodec : public CKXObject {};

// What all coders share: one FFmpeg context. They have no lock; their owners serialise the calls.
class ICodecFFMPEG : public ICodec {
public:
    ICodecFFMPEG();

    bool IsOpen() const { return m_context != nullptr; }
    virtual void Close() { m_context.reset(); }

protected:
    // Makes the context, lets `configure` fill it in, and opens it. kNotSupported for no codec.
    template <class Configure>
    int OpenContext(const AVCodec* codec, Configure configure)
    {
        if (IsOpen() || !codec)
            return IsOpen() ? kWrongState : kNotSupported;
        FFmpegPtr<AVCodecContext> context(ff.avcodec_alloc_context3(codec));
        if (!context)
            return kOutOfMemory;
        configure(*context);
        if (ff.avcodec_open2(context.get(), codec, nullptr) < 0)
            return kFailed;
        m_context = std::move(context);
        return kOk;
    }

    // kBadData for a payload too short to hold anything, kBusy while output must be taken first, or kFailed.
    int SendPayload(const CPacket& packet, int64_t tag = AV_NOPTS_VALUE);
    // Null when the coder has nothing to give.
    FFmpegPtr<AVFrame> TakeFrame();
    FFmpegPtr<AVPacket> TakePacket();

    FFmpegPtr<AVCodecContext> m_context;
};

// kCodecH264, kCodecH265, one of the two JPEG numbers, or kCodecNone.
int VideoKindOf(int codec);
const AVCodec* FindVideoDecoder(int codec);

// A decoded frame as an I420 picture: the very same memory when it is one already. Null on failure.
KXPtr<CKXPacketPIC> ToPicture(FFmpegPtr<AVFrame> frame);
