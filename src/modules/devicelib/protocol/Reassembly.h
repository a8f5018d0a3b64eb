// Cuts whole packets out of what sockets receive. A packet is only valid during the call that delivers it.
#pragma once

#include "devicelib/protocol/SecureFrame.h"

#include <functional>

namespace GX_LIB {

using PacketHandler = std::function<void(const DvrPacket&)>;

class StreamReassembler {
public:
    // An oversized packet or a bad secure frame is dropped with the rest of the chunk; the next chunk begins anew.
    void Feed(ByteSpan chunk, const LinkSecurity& security, const PacketHandler& deliver);
    void Reset() { m_buffer.clear(); }

private:
    // Moves bytes from the chunk until the buffer holds `size`; false when the chunk ran out first.
    bool FillTo(size_t size, ByteSpan& chunk);

    Bytes m_buffer; // the start of one unfinished packet or frame
};

// Each datagram carries 8 bytes of its own before its share of the packet stream.
class DatagramReassembler {
public:
    void Feed(ByteSpan datagram, const PacketHandler& deliver);

private:
    Bytes m_ring;
};

} // namespace GX_LIB
