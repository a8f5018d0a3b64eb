#pragma once

#include "KXRtsp/rtpmedia.h"

// What H.264 and H.265 share: frames of NAL units behind start codes.
class CRTPMediaNal : public CRTPMediaVideo {
public:
    int SetFmtp(std::string_view parameters) override;
    int FillMediaDesc(CKXMediaDesc& desc) const override;
    const CKXVideoHead* GetHead() const override { return m_head.get(); }

protected:
    explicit CRTPMediaNal(std::unique_ptr<CKXVideoHead> head) : m_head(std::move(head)) {}

    virtual int OnNalPayload(ByteSpan payload) = 0;
    // One unit, or the first fragment of one, with its header apart.
    virtual int OnRecvRTPNal(ByteSpan header, ByteSpan data) = 0;
    virtual void LogIncompleteFrame() const = 0;
    void Reset(bool lost) override;
    // A frame that lost packets keeps what came, for the decoder to conceal the rest.
    bool OnGapInFrame() override;
    void OnGapAtFrameEdge(bool /*previous*/) override { m_isFrameDamaged = true; }

    int OnUnit(ByteSpan unit);
    // Units behind 16-bit sizes.
    int OnAggregate(ByteReader in);
    int OnFragment(bool isFirst, bool isLast, ByteSpan header, ByteSpan data);

    // `flag` is the one that leaves this set out of CopyParamSets.
    int StoreParameterSet(ByteSpan header, ByteSpan data, uint32_t flag);
    int CollectUnit(ByteSpan header, ByteSpan data);
    // The two fields of an interlaced frame may share a time stamp, and then only the first is a key picture: a frame
    // with any key slice is a key frame.
    void NoteSlice(bool isKey) { m_frameType = isKey || m_frameType == kFrameKey ? kFrameKey : kFramePredicted; }
    // What came before the delimiter is no frame, unless it holds a slice: then the delimiter begins the second field.
    void OnDelimiter();

    // kFrameNone until a slice has come.
    int m_frameType = kFrameNone;

private:
    int OnPayload(const CRTPParser& packet) final;
    int PackFrame() final;
    KXPtr<CPacket> BuildFrame(bool isKey);
    size_t HeaderSize() const { return m_head->IsH264() ? 1 : 2; }

    const std::unique_ptr<CKXVideoHead> m_head;
    uint32_t m_setsInFrame = 0;
    int m_markedKind = kFrameNone;
    bool m_isUnitOpen = false;
    bool m_isFrameDamaged = false;
};
