#include "KXRtsp/rtph264.h"

#include "kxbase/KXLog.h"

namespace {

enum NalType {
    kSlice = 1,
    kIdrSlice = 5,
    kSps = 7,
    kPps = 8,
    kDelimiter = 9,
    kLastUnitType = 23,
    kStapA = 24,
    kStapB = 25,
    kMtap16 = 26,
    kMtap24 = 27,
    kFuA = 28,
};

constexpr uint8_t kTypeBits = 0x1F;

} // namespace

int CRTPH264::OnNalPayload(ByteSpan payload)
{
    switch (payload[0] & kTypeBits) {
    case kStapA: return OnAggregate(ByteReader(payload).Skip(1));
    case kStapB: return OnAggregate(ByteReader(payload).Skip(3));
    case kFuA: return OnFragmentationUnit(payload);
    case kMtap16: KX_Log("CRTPH264::%s(%d)------>MTAP16: Not support.\n", __func__, __LINE__); break;
    case kMtap24: KX_Log("CRTPH264::%s(%d)------>MTAP24: Not support.\n", __func__, __LINE__); break;
    default: return OnUnit(payload);
    }
    Reset(true);
    return kNotSupported;
}

int CRTPH264::OnFragmentationUnit(ByteSpan payload)
{
    ByteReader in(payload);
    const uint8_t indicator = in.U8();
    const uint8_t fragment = in.U8();
    const bool isFirst = fragment & 0x80;
    const bool isLast = fragment & 0x40;
    if (const bool reserved = fragment & 0x20; reserved || !in.Ok()) {
        KX_Log("%s(%d)------>Error(s = %u, e = %u, type = %u, len = %d)\n", "CRTPH264::OnRecvRTP", __LINE__, isFirst,
               isLast, fragment & kTypeBits, int(payload.size()));
        Reset(true);
        return kBadData;
    }
    const uint8_t header[] = {uint8_t((indicator & ~kTypeBits) | (fragment & kTypeBits))};
    return OnFragment(isFirst, isLast, header, in.Rest());
}

int CRTPH264::OnRecvRTPNal(ByteSpan header, ByteSpan data)
{
    const int type = header[0] & kTypeBits;
    if (type == 0 || type > kLastUnitType)
        return kBadData;
    switch (type) {
    case kSps: return StoreParameterSet(header, data, CKXVideoHead::kSkipSps);
    case kPps: return StoreParameterSet(header, data, CKXVideoHead::kSkipPps);
    case kSlice: NoteSlice(false); break;
    case kIdrSlice: NoteSlice(true); break;
    case kDelimiter: OnDelimiter(); break;
    }
    return CollectUnit(header, data);
}

void CRTPH264::LogIncompleteFrame() const
{
    KX_Log("CRTPH264::%s(%d)---------->Error.\n", "CRTPH264::PackFrame", __LINE__);
}
