#pragma once

#include "simdevice/Log.h"
#include "simdevice/net/Socket.h"

#include <random>

namespace sim {

// One connection with its buffers. It never blocks.
class Link {
public:
    enum class Transport { Stream, Datagrams };

    Link(Socket socket, Connection connection, Transport transport = Transport::Stream);

    Connection& Info() { return m_connection; }
    const Connection& Info() const { return m_connection; }
    int Descriptor() const { return m_socket.Get(); }

    // Closes the link when the peer has; what came before that stays in the inbox.
    void Receive();
    Bytes& Inbox() { return m_inbox; }

    void Send(ByteView bytes);
    void Flush(size_t maxWrite);
    bool HasUnsent() const { return m_sent < m_outbox.size(); }

    // False while the peer is behind, so that a slow reader slows its streams down. It is judged at each flush,
    // so that all streams of a link get their turn.
    bool WantsMedia() const { return Usable() && m_hasRoom; }

    bool Usable() const { return m_connection.open && !m_closing; }
    void CloseWhenSent() { m_closing = true; }
    void Close();

private:
    ssize_t SendDatagram(ByteView bytes);

    Socket m_socket;
    Connection m_connection;
    Transport m_transport;
    Bytes m_inbox;
    Bytes m_outbox;
    size_t m_sent = 0;
    bool m_hasRoom = true;
    bool m_closing = false;
    std::minstd_rand m_random;
};

} // namespace sim
