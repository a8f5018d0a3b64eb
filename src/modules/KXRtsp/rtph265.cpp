#include "KXRtsp/rtph265.h"

#include "kxbase/KXLog.h"

namespace {

enum NalType {
    kFirstKeyPicture = 16,
    kLastKeyPicture = 21,
    kVps = 32,
    kSps = 33,
    kPps = 34,
    kDelimiter = 35,
    kEndOfSequence = 36,
    kEndOfStream = 37,
    kFiller = 38,
    kPrefixSei = 39,
    kSuffixSei = 40,
    kAggregation = 48,
    kFragmentation = 49,
};

constexpr uint8_t kTypeBits = 0x3F;

int TypeOf(ByteSpan header)
{
    return header[0] >> 1 & kTypeBits;
}

} // namespace

int CRTPH265::OnNalPayload(ByteSpan payload)
{
    switch (const int type = TypeOf(payload)) {
    case kAggregation: return OnAggregate(ByteReader(payload).Skip(2));
    case kFragmentation: return OnFragmentationUnit(payload);
    default: return type <= kSuffixSei ? OnUnit(payload) : kBadData;
    }
}

int CRTPH265::OnFragmentationUnit(ByteSpan payload)
{
    ByteReader in(payload);
    const uint8_t layerBit = in.U8() & 1;
    const uint8_t layerAndTemporalId = in.U8();
    const uint8_t fragment = in.U8();
    const bool isFirst = fragment & 0x80;
    const bool isLast = fragment & 0x40;
    if ((isFirst && isLast) || !in.Ok()) {
        KX_Log("CRTPH265::%s(%d)------>Error(s = %u, e = %u, type = %u, len = %d)\n", "CRTPH265::OnRecvRTP", __LINE__,
               isFirst, isLast, fragment & kTypeBits, int(payload.size()));
        Reset(true);
        return kBadData;
    }
    const uint8_t header[] = {uint8_t((fragment & kTypeBits) << 1 | layerBit), layerAndTemporalId};
    return OnFragment(isFirst, isLast, header, in.Rest());
}

int CRTPH265::OnRecvRTPNal(ByteSpan header, ByteSpan data)
{
    switch (const int type = TypeOf(header)) {
    case kVps: return StoreParameterSet(header, data, CKXVideoHead::kSkipVps);
    case kSps: return StoreParameterSet(header, data, CKXVideoHead::kSkipSps);
    case kPps: return StoreParameterSet(header, data, CKXVideoHead::kSkipPps);
    case kDelimiter: OnDelimiter(); break;
    case kEndOfSequence:
    case kEndOfStream:
        if (m_frameType == kFrameNone)
            return kFailed;
        break;
    case kFiller:
    case kPrefixSei:
    case kSuffixSei: break;
    default: NoteSlice(type >= kFirstKeyPicture && type <= kLastKeyPicture);
    }
    return CollectUnit(header, data);
}

void CRTPH265::LogIncompleteFrame() const
{
    KX_Log("CRTPH265::%s(%d)---------->Error.\n", "CRTPH265::PackFrame", __LINE__);
}
