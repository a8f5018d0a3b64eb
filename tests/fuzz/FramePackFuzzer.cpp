// Links: devicelib
#include "devicelib/channels/FrameQueue.h"

#include <cstdio>
#include <cstdlib>

using namespace GX_LIB;

namespace {

// Frames of megabytes only cost time, as their buffers are cleared. Lengths that are refused stay in.
bool MayAnnounceMegabytes(ByteSpan stream)
{
    for (; !stream.empty(); stream = stream.subspan(1)) {
        const FieldView header(stream);
        const uint8_t code = header.U8(3);
        const bool isRefused = code < 0xF0 && header.U8(7) != 0;
        if ((header.U32(0) & 0xFFFFFF) == 0x010000 && code != 0xF0 && !isRefused &&
            header.U8(code >= 0xFD ? 14 : 6) != 0)
            return true;
    }
    return false;
}

} // namespace

// A gate time, then packet bodies, each behind a byte with its length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    ByteReader in(data, size);
    CFrameQueue queue(CFrameQueue::Gate::None, in.U32());
    std::vector<Bytes> bodies;
    Bytes stream;
    while (!in.AtEnd()) {
        const size_t length = in.U8();
        const ByteSpan body = in.Bytes(std::min(length, in.Remaining()));
        bodies.emplace_back(body.begin(), body.end());
        stream.insert(stream.end(), body.begin(), body.end());
    }
    if (MayAnnounceMegabytes(stream))
        return 0;

    for (const Bytes& body : bodies)
        queue.Feed(body);
    for (; queue.Front(); queue.Pop()) {
        const FieldView frame(FrameBytes(queue.Front()));
        if (frame.Size() != kFrameHeaderSize + frame.U32(4))
            std::abort();
    }
    return 0;
}
