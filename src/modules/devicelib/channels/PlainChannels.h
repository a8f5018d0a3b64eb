// Channels that hand on or count what they get without looking into it.
#pragma once

#include "devicelib/channels/Channel.h"

namespace GX_LIB {

// The callback gets each whole packet.
class CDvrRawChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override { return CountUnlessRefused(packet, Call(packet.All())); }
};

// A file transfer. The callback gets each whole reply, with the value -1.
class CBackChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
};

class CDvrStatiscChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket&) override { return -1; }
    // The bytes that a CDvrChannel, or with none the whole device, has received since the last call for it.
    int GetOption(int option, void* channel) override;
};

} // namespace GX_LIB
