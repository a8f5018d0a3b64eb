#pragma once

#include "devicelib/net/UdpSocket.h"
#include "devicelib/protocol/MediaRequests.h"

namespace GX_LIB {

struct DvrAddressRecord {
    char address[32];
    int32_t port;
};

// A device's UDP and multicast receivers, one of a kind for each channel. Not for the network worker.
class CDeviceReceivers {
public:
    explicit CDeviceReceivers(PacketHandler onPacket) : m_onPacket(std::move(onPacket)) {}

    // For channels 0 to `lastChannel`; each multicast channel has the next port. On failure none of the kind is left.
    bool Open(bool isMulticast, const DvrAddressRecord& record, int lastChannel);
    void Close();

    std::optional<DatagramTarget> TargetOf(int channel) const;

private:
    using Receivers = std::vector<std::unique_ptr<CUdpSocket>>;

    const PacketHandler m_onPacket;
    mutable os::Mutex m_lock;
    Receivers m_udp;
    Receivers m_multicast;
};

} // namespace GX_LIB
