#include "devicelib/device/Receivers.h"

#include <cstring>
#include <mutex>

namespace GX_LIB {

bool CDeviceReceivers::Open(bool isMulticast, const DvrAddressRecord& record, int lastChannel)
{
    const std::string address(record.address, strnlen(record.address, sizeof(record.address)));
    std::lock_guard lock(m_lock);
    Receivers& receivers = isMulticast ? m_multicast : m_udp;
    receivers.clear();
    for (int channel = 0; channel <= std::min(lastChannel, kAllChannels); ++channel) {
        receivers.push_back(isMulticast ? std::make_unique<CMulticastSocket>(m_onPacket)
                                        : std::make_unique<CUdpSocket>(m_onPacket));
        if (!receivers.back()->Transport().Open(address,
                                                uint16_t(uint32_t(record.port) + (isMulticast ? channel : 0)))) {
            receivers.clear();
            return false;
        }
    }
    return true;
}

void CDeviceReceivers::Close()
{
    std::lock_guard lock(m_lock);
    m_udp.clear();
    m_multicast.clear();
}

std::optional<DatagramTarget> CDeviceReceivers::TargetOf(int channel) const
{
    std::lock_guard lock(m_lock);
    if (size_t(channel) < m_multicast.size())
        return DatagramTarget{.isMulticast = true};
    if (size_t(channel) >= m_udp.size())
        return std::nullopt;

    const os::SocketAddress local = m_udp[channel]->Transport().GetLocalAddress().value_or(os::SocketAddress());
    DatagramTarget target{.port = local.Port()};
    PutBytes(target.address, 0, local.HostBytes());
    return target;
}

} // namespace GX_LIB
