// Receivers of device packets that come in datagrams.
#pragma once

#include "devicelib/net/UdpClient.h"
#include "devicelib/protocol/Reassembly.h"

namespace GX_LIB {

class CUdpSocket : private ITPListener {
public:
    // The handler runs on the network worker until the transport is closed.
    explicit CUdpSocket(PacketHandler onPacket) : CUdpSocket(std::move(onPacket), false) {}
    virtual ~CUdpSocket() { m_transport->Close(); }

    TPUDPClient& Transport() { return *m_transport; }

protected:
    CUdpSocket(PacketHandler onPacket, bool isMulticast) : m_onPacket(std::move(onPacket))
    {
        ITPListener& self = *this;
        m_transport = isMulticast ? std::make_unique<TPMulticastClient>(self) : std::make_unique<TPUDPClient>(self);
    }

private:
    bool OnData(int, ByteSpan datagram) final
    {
        m_reassembler.Feed(datagram, m_onPacket);
        return true;
    }

    const PacketHandler m_onPacket;
    DatagramReassembler m_reassembler;
    std::unique_ptr<TPUDPClient> m_transport;
};

class CMulticastSocket final : public CUdpSocket {
public:
    explicit CMulticastSocket(PacketHandler onPacket) : CUdpSocket(std::move(onPacket), true) {}
    ~CMulticastSocket() override { Transport().Close(); }
};

} // namespace GX_LIB
