// From a device's alarm packets to the messages of the library's message callback.
#pragma once

#include "devicelib/protocol/Packet.h"

#include <optional>

namespace GX_LIB {

// The kinds below 100 come from the older state packet; from 100 on, a kind is the packet's alarm code plus 100.
struct DvrAlarm {
    int kind = 0;
    Bytes data;
};

struct DvrAlarmBlock {
    int type = 0;
    Bytes data;
};

struct DvrAlarmCounts {
    int channels = 0;
    int inputs = 0;
};

// Takes a DvrListenMode. None for a packet that is no alarm in that mode.
std::optional<DvrAlarm> DvrReadAlarm(const DvrPacket& packet, int mode, DvrAlarmCounts counts);
// None for an unknown kind, and for data that does not suit its kind.
std::optional<DvrAlarmBlock> DvrMakeAlarmBlock(int kind, ByteSpan data);

} // namespace GX_LIB
