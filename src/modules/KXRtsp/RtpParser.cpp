#include "KXRtsp/RtpParser.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

namespace {

constexpr size_t kWord = 4;

} // namespace

int CRTPParser::Parse(ByteSpan packet)
{
    *this = {};
    const size_t padding = !packet.empty() && packet[0] & 0x20 ? packet.back() : 0;
    ByteReader in(packet.first(packet.size() - std::min(padding, packet.size())));

    const uint8_t flags = in.U8();
    version = flags >> 6;
    hasPadding = flags & 0x20;
    hasExtension = flags & 0x10;
    csrcCount = flags & 0x0F;
    const uint8_t type = in.U8();
    marker = type & 0x80;
    payloadType = type & 0x7F;
    sequence = in.U16BE();
    timestamp = in.U32BE();
    ssrc = in.U32BE();
    if (in.Skip(kWord * csrcCount).AtEnd())
        return kBadArgument;

    if (hasExtension && in.Remaining() <= kWord) {
        in.Rest();
    } else if (hasExtension) {
        extensionProfile = in.U16BE();
        if (in.Skip(kWord * in.U16BE()).AtEnd())
            return kBadData;
    }
    payload = in.Rest();
    m_size = in.Size();
    return kOk;
}

void CRTPParser::Dump() const
{
    if (m_size == 0) {
        KX_Log("CRTPParser(%p)--------->Not setup!!!!\n", static_cast<const void*>(this));
        return;
    }
    KX_Log("RTP: V=%d, P=%d, X=%d, CC=%d, M=%d, PT=%d, SN=%d, SSRC=0x%08x, STMP=0x%08x, size = %d, len = %d\n", version,
           hasPadding, hasExtension, csrcCount, marker, payloadType, sequence, ssrc, timestamp, int(m_size),
           int(payload.size()));
}

bool HasRtcpBye(ByteSpan packet)
{
    constexpr uint8_t kBye = 203;
    for (ByteReader in(packet); in.Remaining() >= kWord; in.Skip(kWord * in.U16BE())) {
        if (in.Skip(1).U8() == kBye)
            return true;
    }
    return false;
}
