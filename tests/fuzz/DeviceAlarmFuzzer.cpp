// Links: devicelib
#include "devicelib/protocol/Alarms.h"
#include "devicelib/protocol/ServiceRequests.h"

#include <cstdlib>

using namespace GX_LIB;

// An alarm packet. Its bytes 1 and 2, which no alarm uses, stand for the device's counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kTextBlockSize = 4292;
    const DvrPacket packet(ByteSpan(data, size));
    for (int mode : {kListenPlain, kListenExtended}) {
        const auto alarm = DvrReadAlarm(packet, mode, {int8_t(packet.U8(1)), int8_t(packet.U8(2))});
        const auto block = alarm ? DvrMakeAlarmBlock(alarm->kind, alarm->data) : std::nullopt;
        if (block && block->data.size() > std::max(size, kTextBlockSize))
            std::abort();
    }
    return 0;
}
