// Links: KXShow
#include "KXShow/SmartShapes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KXPtr<CPacket> packet = CPacket::Create(kFrameSmart, kCodecSmart, {data, size});
    packet->SetWidth(int(size % 3));
    packet->SetHeight(1080);
    const SmartShapes shapes = ParseSmartShapes(*packet).value();

    // As in a window that is zoomed to a few pixels of the picture. The densest item gives four strokes for 16 bytes.
    if (TraceSmartShapes(shapes, {-3000000, -2000000, 4000000, 1000000}).size() > size / 4)
        std::abort();
    return 0;
}
