#pragma once

#include "kxbase/ByteReader.h"
#include "kxbase/KXObject.h"
#include "kxbase/KXPtr.h"
#include "kxbase/KXTime.h"

#include <atomic>
#include <memory>

inline constexpr uint32_t kFrameHeaderSize = 20;

// Byte 3 of the frame header, less 0xE0. Other kinds pass through unchanged.
enum KXFrameKind : int {
    kFramePredicted = 0,
    kFrameKey = 1,
    kFrameAudio = 3,
    kFramePicture = 4,
    kFrameSmart = 7,
    kFrameSmartEx = 8,
    kFrameDevice9 = 9, // paced like a key frame
    kFrameDevice10 = 10,
    kFrameDeviceKey = 11,
    kFrameNone = 255,
};

// Byte 14 of the frame header.
enum KXCodecNumber : int {
    kCodecNone = 0,
    kCodecH264 = 1,
    kCodecH265 = 2,
    kCodecJpeg = 3,
    kCodecG711A = 4,
    kCodecG711U = 5,
    kCodecAac = 8,
    kCodecPcm = 9,
    kCodecSmart = 10,
    kCodecOther = 11,
    kCodecG726 = 12,
    kCodecG726Ex = 13,
    kCodecMjpeg = 14, // both video and picture
    kCodecH264First = 16,
    kCodecH264Last = 31,
    kCodecH265First = 32,
    kCodecH265Last = 47,
};

constexpr bool KX_IsH264Codec(int codec)
{
    return codec == kCodecH264 || (codec >= kCodecH264First && codec <= kCodecH264Last);
}

constexpr bool KX_IsH265Codec(int codec)
{
    return codec == kCodecH265 || (codec >= kCodecH265First && codec <= kCodecH265Last);
}

constexpr bool KX_IsAudioCodec(int codec)
{
    return (codec >= kCodecG711A && codec <= kCodecPcm) || codec == kCodecG726 || codec == kCodecG726Ex;
}

// One media frame: the header and its payload, just as a ".kvr" file holds them. The header, little-endian:
//     0  00 00 01, 0xE0 + kind        12  milliseconds (bits 0-9), frame-rate form (bits 13-15)
//     4  payload length               14  codec number       15  frame rate
//     8  packed date and time         16  width or sample rate       18  height
// Without a buffer, setters do nothing and getters answer 0.
class CPacket final : public CKXObject {
public:
    // Room for that many bytes, header included, rounded up and aligned to 1 KiB; the header is cleared.
    // No buffer for 0; null when memory runs out.
    static KXPtr<CPacket> Alloc(size_t size);
    // A frame with kind, codec, length and payload filled in; time, rate and size are left to the caller.
    static KXPtr<CPacket> Create(int kind, int codec, ByteSpan payload);
    // A copy of a header with its payload; null when the bytes hold less than the header announces.
    static KXPtr<CPacket> FromFrame(ByteSpan frame);

    int AddRef() { return ++m_refCount; }
    int Release();

    uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint8_t* GetPayload() const { return m_data ? m_data + kFrameHeaderSize : nullptr; }
    // These two never reach beyond the buffer, whatever the header claims.
    ByteSpan Frame() const;
    ByteSpan Payload() const;

    void ClearHeader();
    void InitHeader(int kind);
    int GetKind() const;
    int GetMediaType() const;
    void SetMediaType(int codec);
    uint32_t GetPayloadLength() const;
    void SetPayloadLength(uint32_t length);
    uint32_t GetFrameSize() const;
    int GetWidth() const;
    void SetWidth(int width);
    int GetHeight() const;
    void SetHeight(int height);
    int GetSampleRate() const { return GetWidth(); }
    void SetSampleRate(int hertz) { SetWidth(hertz); }

    // Milliseconds and rate bits are ORed in, so these are for a cleared header; ReplaceTime is for a filled one.
    void StampNow();
    void SetTimePacked(uint32_t packed, int milliseconds);
    void SetTime(const CKXTime& time);
    void ReplaceTime(const CKXTime& time);
    // Cut to quarters: 29.97 reads back as 29.75.
    void SetFrameRate(float rate);

    CKXTime GetTime() const;
    uint32_t GetTimePacked() const;
    // Since 1970, as by CKXTime::ToTimeT.
    uint64_t GetTimeMs() const;
    float GetFrameRate() const;

    bool IsKeyKind() const;
    bool IsVideoFrame() const;
    bool IsAudioFrame() const;
    bool IsPictureType() const;
    bool IsSmartFrame() const;
    bool IsH264() const { return KX_IsH264Codec(GetMediaType()); }
    bool IsH265() const { return KX_IsH265Codec(GetMediaType()); }
    bool IsVideoFrameKind9() const;
    bool GetTypeBit2() const;

    // Some of the frame was lost on the way, which a decoder conceals. Only this process knows it: it is in no header.
    void SetDamaged(bool isDamaged) { m_isDamaged = isDamaged; }
    bool IsDamaged() const { return m_isDamaged; }

    void Dump(const char* prefix = nullptr) const;

private:
    CPacket() = default;
    ~CPacket() override = default;

    std::atomic<int> m_refCount = 1;
    std::unique_ptr<uint8_t[]> m_block;
    uint8_t* m_data = nullptr;
    uint32_t m_capacity = 0;
    bool m_isDamaged = false;
};
