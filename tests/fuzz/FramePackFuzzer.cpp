// Links: devicelib
#include "devicelib/channels/FrameQueue.h"

#include <cstdio>
#include <cstdlib>

using namespace GX_LIB;

// A gate time, then packet bodies, each behind a byte with its length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    ByteReader in(data, size);
    CFrameQueue queue(CFrameQueue::Gate::None, in.U32());
    while (!in.AtEnd()) {
        const size_t length = in.U8();
        const ByteSpan body = in.Bytes(std::min(length, in.Remaining()));
        queue.Feed(Bytes(body.begin(), body.end()));
    }
    for (; queue.Front(); queue.Pop()) {
        const FieldView frame(FrameBytes(queue.Front()));
        if (frame.Size() != kFrameHeaderSize + frame.U32(4))
            std::abort();
    }
    return 0;
}
