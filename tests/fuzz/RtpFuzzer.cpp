// Links: KXRtsp
#include "KXRtsp/RtpSocket.h"

#include <cstdlib>

// The input is RTP packets, each behind a byte with its length. Every depacketizer gets them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const std::string encoding : {"H264/", "H265/", "JPEG/", "MPEG4-GENERIC/", "PCMA/"}) {
        const std::string map = "a=rtpmap:96 " + encoding;
        const std::string_view section[] = {
            "m=audio 0 RTP/AVP 96", map, "a=KXFrame:VI=1;PB=2",
            "a=fmtp:96 sizelength=13;config=1190;sprop-parameter-sets=Z0IACvvI,aM44gA=="};
        CRTPSocket track;
        track.Init(section, "", "", [](const KXPtr<CPacket>& frame) {
            if (frame->GetFrameSize() > frame->GetCapacity())
                std::abort();
        });
        for (ByteReader in(data, size); !in.AtEnd();)
            track.OnRtpPacket(in.Bytes(in.U8()));
        track.Media().Finish();
    }
    return 0;
}
