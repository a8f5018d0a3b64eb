// Where the packets of a device's links go, on the network worker. Both give 1, or -1 when they cannot look.
#pragma once

#include "devicelib/protocol/Packet.h"

namespace GX_LIB {

class CDvrDevice;

// Hands a packet to the channels that wait for it.
int DvrDispatchPacket(const DvrPacket& packet, CDvrDevice* device);
// Counts a packet and shows it to the raw channel.
int DvrRawTap(const DvrPacket& packet, CDvrDevice* device);

} // namespace GX_LIB
