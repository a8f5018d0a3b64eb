// Rebuilds whole frames, with the system's 20-byte header, from a device's media bytes.
//
// A device sends either its own frames, which begin 00 00 01 and
//     FD, FE  key frame (H.264, JPEG), 16 bytes: 5 rate, 6 width / 8, 7 height / 8, 8 time, 12 length (24-bit)
//     FC, FA  predicted frame, 8 bytes: 4 length (24-bit)
//     F0      audio, 8 bytes: 4 codec, 5 sample rate, 6 length (16-bit)
// or frames that have the system's header already (00 00 01 E0 to EB), which pass through. The first frame decides.
#pragma once

#include "devicelib/protocol/AutoBuffer.h"
#include "devicelib/protocol/FrameClock.h"
#include "kxbase/KXPacket.h"

namespace GX_LIB {

// The zeros behind each frame in its buffer, for decoders that read ahead.
inline constexpr size_t kFramePadding = 32;

// A frame's header and payload, without the padding.
ByteSpan FrameBytes(const CAutoBufferPtr& frame);

class CFramePack {
public:
    explicit CFramePack(std::optional<DvrPackedTime> gateTime = std::nullopt) : m_clock(gateTime) {}

    // Takes bytes up to the end of one frame and returns how many, or -1. The owner resets after -1 and after a frame.
    int PackFrame(ByteSpan input);
    // Whether the last call dropped bytes that belong to no frame.
    bool HasSkipped() const { return m_hasSkipped; }
    bool IsFrameDone() const { return m_frame && m_missing.empty(); }
    CAutoBufferPtr TakeFrame() const { return m_frame; }
    // Drops the frame in hand. The mode and the clock stay.
    void Reset();

private:
    enum class Mode { Undecided, DeviceFrames, PassThrough };

    bool FindStartCode(ByteReader& in);
    bool MayStartFrame(ByteSpan bytes) const;
    bool CollectHeader(ByteReader& in);
    bool BeginFrame();
    void WriteVideoHeader(const FieldView& header);
    void WriteAudioHeader(const FieldView& header);
    void WriteHeader(KXFrameKind kind, int codec, int rate, int width, int height);

    Mode m_mode = Mode::Undecided;
    Bytes m_header;
    CAutoBufferPtr m_frame;
    std::span<uint8_t> m_missing; // the part of m_frame that is still to come
    bool m_hasSkipped = false;

    FrameClock m_clock;
    int m_quarterRate = 25; // these three are the last key frame's
    int m_width = 0;
    int m_height = 0;
};

} // namespace GX_LIB
