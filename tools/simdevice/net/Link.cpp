/*
 * Buffers both directions of a connection, so that no call waits for the peer. Receive adds to the
 * inbox, Send only queues, and Flush does the writing. Flush also decides whether media is wanted
 * and carries out a close asked for by CloseWhenSent, so it has to be called even when nothing new
 * was queued.
 */
#include "simdevice/net/Link.h"

#include <cerrno>
#include <sys/socket.h>

namespace sim {
namespace {

constexpr size_t kReceiveSize = 64 * 1024;
constexpr size_t kMediaBacklog = 64 * 1024;
constexpr size_t kDatagramPrefix = 8;
constexpr size_t kDatagramPayload = 1400;
// Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and end the process.
constexpr int kSendFlags = MSG_DONTWAIT | MSG_NOSIGNAL;

bool WouldBlock()
{
    return errno == EAGAIN || errno == EINTR;
}

} // namespace

// Seeding with the id makes the write sizes repeatable. The 1 keeps id 0 apart from id 1, because
// minstd_rand turns seed 0 into 1.
Link::Link(Socket socket, Connection connection, Transport transport)
    : m_socket(std::move(socket)), m_connection(connection), m_transport(transport), m_random(connection.id + 1)
{
}

void Link::Receive()
{
    uint8_t buffer[kReceiveSize];
    const ssize_t size = recv(m_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (size > 0)
        Append(m_inbox, ByteView(buffer, size));
    else if (size == 0 || !WouldBlock())
        Close();
}

void Link::Send(ByteView bytes)
{
    if (Usable())
        Append(m_outbox, bytes);
}

void Link::Flush(size_t maxWrite)
{
    while (HasUnsent()) {
        ByteView piece = ByteView(m_outbox).subspan(m_sent);
        // Random sizes from 1 to maxWrite split packets at odd places; 0 sets no limit.
        if (maxWrite)
            piece = piece.first(std::min<size_t>(piece.size(), 1 + m_random() % maxWrite));
        const ssize_t size = m_transport == Transport::Stream
                                 ? send(m_socket.Get(), piece.data(), piece.size(), kSendFlags)
                                 : SendDatagram(piece);
        if (size < 0 && WouldBlock())
            break;
        // After an error the bytes are dropped, but the link stays until its last requests have been read.
        m_sent = size < 0 ? m_outbox.size() : m_sent + size;
    }
    // Erasing moves the remaining bytes, so it waits until at least half are sent: 40 of 100 stay,
    // 50 of 100 are removed.
    if (m_sent >= m_outbox.size() / 2) {
        m_outbox.erase(m_outbox.begin(), m_outbox.begin() + m_sent);
        m_sent = 0;
    }
    m_hasRoom = m_outbox.size() - m_sent < kMediaBacklog;
    if (m_closing && !HasUnsent())
        Close();
}

// Returns the payload's size without the 8 prefix bytes, because m_sent counts bytes of the
// outbox. A datagram that the system does not take is lost, and Flush goes on with the next.
ssize_t Link::SendDatagram(ByteView bytes)
{
    const ByteView payload = bytes.first(std::min(bytes.size(), kDatagramPayload));
    Bytes datagram(kDatagramPrefix);
    Append(datagram, payload);
    send(m_socket.Get(), datagram.data(), datagram.size(), kSendFlags);
    return std::ssize(payload);
}

// May be called again on a closed link. The inbox is kept, so requests that came earlier can still
// be read.
void Link::Close()
{
    if (m_socket)
        shutdown(m_socket.Get(), SHUT_RDWR); // a poll in progress would keep a closed socket connected
    m_socket = Socket();
    m_connection.open = false;
    m_outbox = Bytes();
    m_sent = 0;
}

} // namespace sim
