// Depacketizers: they collect the payloads of one RTP time stamp, and pack them when the next one begins.
#pragma once

#include "KXMedia/KXMediaDesc.h"
#include "KXRtsp/RtpParser.h"

#include <functional>
#include <optional>
#include <vector>

// From "a=KXFrame:": which header extensions mark a frame's kind, and the device's own codec number.
struct FrameMarks {
    uint16_t vi = 0;
    uint16_t pb = 0;
    uint16_t codec = 0;
};

// The start that a playback URL asks for.
std::optional<CKXTime> ParsePlaybackStart(std::string_view url);

class CRTPMedia : public CKXObject {
public:
    using FrameSink = std::function<void(const KXPtr<CPacket>&)>;

    void Bind(int payloadType, FrameSink sink);
    // 0 means that of the first packet.
    void ExpectSsrc(uint32_t ssrc) { m_ssrc = ssrc; }
    void SetFrameMarks(const FrameMarks& marks) { m_marks = marks; }
    void SetPlayArgs(std::string_view url) { m_playbackStart = ParsePlaybackStart(url); }

    virtual int SetFmtp(std::string_view /*parameters*/) { return kNotSupported; }
    virtual int FillMediaDesc(CKXMediaDesc& desc) const = 0;
    virtual const CKXVideoHead* GetHead() const { return nullptr; }

    // 0 for a packet that was taken or ignored.
    int OnRecvRTP(const CRTPParser& packet);
    // The stream has ended, so no next time stamp will complete the last frame.
    void Finish();

protected:
    // "video" or "audio", for the log.
    virtual const char* MediaName() const = 0;
    virtual int OnPayload(const CRTPParser& packet) = 0;
    virtual int PackFrame() = 0;
    // Drops what has been collected.
    virtual void Reset(bool lost);
    // Packets of the frame being collected are missing before the current one. False when the rest of the frame is of
    // no use: what has been collected is then dropped.
    virtual bool OnGapInFrame();
    // Packets are missing where one frame ends and the next begins: `previous` is the frame about to be packed, which
    // lost its end, else the new one, which lost its start.
    virtual void OnGapAtFrameEdge(bool /*previous*/) {}

    // False, with the frame lost, beyond the size of any real frame.
    bool Collect(ByteSpan bytes);
    void Deliver(const KXPtr<CPacket>& frame) const { m_sink(frame); }

    std::vector<uint8_t> m_frame;
    FrameMarks m_marks;
    std::optional<CKXTime> m_playbackStart;
    // Clock ticks since the first packet, which unlike time stamps do not wrap. While a frame is packed they are
    // those of the next frame, and m_step is the distance to it.
    int64_t m_ticks = 0;
    int32_t m_step = 0;
    // Whether packets are missing just before the current one.
    bool m_followsGap = false;

private:
    bool Follow(const CRTPParser& packet);

    FrameSink m_sink;
    int m_payloadType = 0;
    uint32_t m_ssrc = 0;
    bool m_hasBegun = false;
    uint16_t m_sequence = 0;
    uint32_t m_timestamp = 0;
    // RFC 3550's marker: the last packet of a frame.
    bool m_endedFrame = false;
    // Packets of the current time stamp were lost, so the rest of it is no frame either.
    bool m_isDamaged = false;
};

class CRTPMediaVideo : public CRTPMedia {
protected:
    const char* MediaName() const override { return "video"; }

    // Each is called once for each frame. The 90 kHz clock is assumed, whatever the description says.
    float UpdateFrameRate(bool isKey);
    CKXTime NextFrameTime(bool isKey);

private:
    double m_frameRate = 0;
    int64_t m_rateTicks = 0;
    int m_rateFrames = 0;
    // Live frames are timed from the wall clock at the last key frame.
    std::optional<CKXTime> m_clock;
    int64_t m_clockTicks = 0;
};

class CRTPMediaAudio : public CRTPMedia {
protected:
    const char* MediaName() const override { return "audio"; }
};
