// Links: KXNetSDK
#include "KXNetSDK/session/MediaCollector.h"
#include "KXNetSDK/talk/TalkAudio.h"

#include <cstdio>
#include <cstdlib>

// The bodies of media messages, each behind a byte with its length and a byte with that of its prefix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    CMediaCollector collector;
    for (ByteReader in(data, size); in.Remaining() > 2;) {
        const size_t length = in.U8();
        const uint16_t prefix = in.U8();
        const ByteSpan body = in.Bytes(std::min(length, in.Remaining()));
        ByteWriter message;
        message.U8(0xA0).Seek(11).U32(uint32_t(body.size())).U8(0).U16(prefix).Seek(kZUTAHeaderSize).Bytes(body);

        const CMediaCollector::Step step = collector.Collect(message.View());
        if (step.consumed != message.Size() || (step.frame && step.frame->Frame().size() != step.frame->GetFrameSize()))
            std::abort();
        ParseTalkAudio(body);
    }
    return 0;
}
