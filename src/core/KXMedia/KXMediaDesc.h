// What a stream carries, learnt from its own key frames and audio frames.
#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXPacket.h"

#include <array>
#include <memory>
#include <vector>

class CKXMediaHead : public CKXObject {
public:
    virtual void Delete() { delete this; }
    virtual bool IsVideo() const { return false; }
    virtual bool IsAudio() const { return false; }
    virtual bool IsH264() const { return false; }
    virtual bool IsH265() const { return false; }
    // Whether the packet is of the stream that this head describes.
    virtual bool Match(const CPacket* packet) const = 0;
    virtual bool Equals(const CKXMediaHead* other) const = 0;
    virtual std::unique_ptr<CKXMediaHead> Clone() const = 0;
    // kNotSupported for a packet of another sort.
    virtual int Init(const CPacket* packet) = 0;
};

class CKXAudioHead final : public CKXMediaHead {
public:
    bool IsAudio() const override { return true; }
    bool Match(const CPacket* packet) const override;
    bool Equals(const CKXMediaHead* other) const override;
    std::unique_ptr<CKXMediaHead> Clone() const override { return std::make_unique<CKXAudioHead>(*this); }
    int Init(const CPacket* packet) override;

    int codec = kCodecG711A;
    int channels = 1;
    int sampleRate = 8000;
};

// The parameter sets, each behind a four-byte start code, and the size that the SPS gives.
class CKXVideoHead : public CKXMediaHead {
public:
    // Flags of CopyParamSets and GetLength.
    static constexpr uint32_t kSkipSps = 0x100;
    static constexpr uint32_t kSkipPps = 0x200;
    static constexpr uint32_t kSkipVps = 0x400;

    bool IsVideo() const override { return true; }
    bool IsH264() const override { return m_kind == kCodecH264; }
    bool IsH265() const override { return m_kind == kCodecH265; }
    bool Match(const CPacket* packet) const override;
    bool Equals(const CKXMediaHead* other) const override;
    int Init(const CPacket* packet) override;

    // A whole NAL unit, from its header on. kFailed for one that is no parameter set, and kBadData, with nothing
    // changed, for an SPS that does not parse.
    int SetParamSet(ByteSpan unit);
    // Writes VPS, SPS and PPS, in the order that decoders need, and returns their length.
    int CopyParamSets(uint8_t* out, uint32_t flags = 0) const;
    int GetLength(uint32_t flags = 0) const;
    bool IsComplete() const;

    // kCodecH264 or kCodecH265; Codec is the number as the key frame had it.
    int Kind() const { return m_kind; }
    int Codec() const { return m_codec; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

protected:
    explicit CKXVideoHead(int kind) : m_kind(kind), m_codec(kind) {}

private:
    enum Set { kVps, kSps, kPps, kSetCount };

    Set SetOf(uint8_t nalHeader) const;
    size_t NalHeaderSize() const { return IsH264() ? 1 : 2; }

    int m_kind;
    int m_codec;
    int m_width = 0;
    int m_height = 0;
    // H.264's profile, constraint flags and level, from the lowest byte up.
    uint32_t m_profile = 0;
    std::array<std::vector<uint8_t>, kSetCount> m_sets;
};

class CKXH264Head final : public CKXVideoHead {
public:
    CKXH264Head() : CKXVideoHead(kCodecH264) {}
    std::unique_ptr<CKXMediaHead> Clone() const override { return std::make_unique<CKXH264Head>(*this); }
};

class CKXH265Head final : public CKXVideoHead {
public:
    CKXH265Head() : CKXVideoHead(kCodecH265) {}
    std::unique_ptr<CKXMediaHead> Clone() const override { return std::make_unique<CKXH265Head>(*this); }
};

// Null for a packet that is no H.264 or H.265 key frame, or no audio frame.
std::unique_ptr<CKXVideoHead> KX_CreateVideoHead(const CPacket* packet);
std::unique_ptr<CKXAudioHead> KX_CreateAudioHead(const CPacket* packet);

// It has no lock.
class CKXMediaDesc : public CKXObject, public IKXRef {
public:
    enum Kind { kNone = 0, kNetwork = 1, kLocalFile = 2 };

    static KXPtr<CKXMediaDesc> Create(int kind);
    KXPtr<CKXMediaDesc> Clone() const;
    void Clear();
    // Rebuilds a head that the packet no longer matches.
    int Update(const CPacket* packet);
    // G.711 gives a head; any other codec leaves none.
    int SetAudioCodec(int codec);

    int kind = kNone;
    std::unique_ptr<CKXVideoHead> video;
    std::unique_ptr<CKXAudioHead> audio;
    CKXTime time = CKXTime::FromPacked(0);
    std::array<uint32_t, 2> counters{};
};
