// Links: KXRtsp
#include "KXRtsp/RtpSocket.h"

#include <cstdlib>

// The input is RTP packets, each behind a byte with its length. Every depacketizer gets them all, as they come and as
// the reorder buffer of a UDP track gives them, one 20 ms after another, told a first sequence number near the wrap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint64_t kGapMs = 20;
    constexpr uint16_t kNamedFirst = 0xFFF0;
    for (const std::string encoding : {"H264/", "H265/", "JPEG/", "MPEG4-GENERIC/", "PCMA/"}) {
        const std::string map = "a=rtpmap:96 " + encoding;
        const std::string_view section[] = {
            "m=audio 0 RTP/AVP 96", map, "a=KXFrame:VI=1;PB=2",
            "a=fmtp:96 sizelength=13;config=1190;sprop-parameter-sets=Z0IACvvI,aM44gA=="};
        for (const bool reordered : {false, true}) {
            CRTPSocket track;
            track.Init(section, "", "", [](const KXPtr<CPacket>& frame) {
                if (frame->GetFrameSize() > frame->GetCapacity())
                    std::abort();
            });
            size_t put = 0, delivered = 0;
            RtpReorder reorder([&](ByteSpan packet) {
                ++delivered;
                track.OnRtpPacket(packet);
            });
            reorder.ExpectFirst(kNamedFirst);
            uint64_t now = 0;
            for (ByteReader in(data, size); !in.AtEnd(); now += kGapMs) {
                const ByteSpan packet = in.Bytes(in.U8());
                reordered ? (++put, reorder.Put(packet, now)) : void(track.OnRtpPacket(packet));
            }
            reorder.ReleaseAll();
            if (delivered > put || reorder.IsHolding())
                std::abort();
            track.Media().Finish();
        }
    }
    return 0;
}
