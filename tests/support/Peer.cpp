/*
 * Gives a test sends and receives that wait, with a time limit, on sockets that may have nothing
 * ready. ReceiveMore gathers bytes in m_held and the other receiving methods take theirs from its
 * front, so whatever arrives beyond the wanted part stays for the next call.
 */
#include "support/Peer.h"

#include "support/Wait.h"

#include <stdexcept>

namespace test {
namespace {

constexpr int kWaitMs = int(kPatience.count());

} // namespace

void Connection::Send(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const int sent = m_socket.Wait(false, true, kWaitMs).writable ? m_socket.Send(bytes.data(), bytes.size()) : -1;
        if (sent == os::kSocketError)
            throw std::runtime_error("the other side takes no more");
        // A negative result other than kSocketError removes nothing, and the loop waits again.
        bytes.remove_prefix(std::max(sent, 0));
    }
}

bool Connection::ReceiveMore()
{
    if (!m_socket.Wait(true, false, kWaitMs).readable)
        throw std::runtime_error("the other side is silent");
    char buffer[16384];
    const int count = m_socket.Receive(buffer, sizeof(buffer));
    m_held.append(buffer, std::max(count, 0));
    // True means that the connection may still deliver, even if nothing was added this time, so
    // callers check m_held in a loop.
    return count > 0 || count == os::kWouldBlock;
}

std::string Connection::Receive(size_t count)
{
    while (m_held.size() < count) {
        if (!ReceiveMore())
            throw std::runtime_error("the other side closed");
    }
    std::string taken = m_held.substr(0, count);
    m_held.erase(0, count);
    return taken;
}

std::string Connection::ReceiveThrough(std::string_view end)
{
    while (m_held.find(end) == m_held.npos) {
        if (!ReceiveMore())
            throw std::runtime_error("the other side closed");
    }
    // With "a\r\nb" held and "\r\n" as the end, this returns "a\r\n" and keeps "b".
    return Receive(m_held.find(end) + end.size());
}

std::string Connection::ReceiveUntilClosed()
{
    while (ReceiveMore()) {
    }
    return Receive(m_held.size());
}

Listener::Listener(const std::string& host, int backlog)
{
    os::StartNetwork();
    const os::SocketAddress address = os::SocketAddress::Parse(host).value();
    m_socket = os::Socket::Tcp(address.GetFamily());
    if (!m_socket.Bind(address) || !m_socket.Listen(backlog))
        throw std::runtime_error("cannot listen on " + host);
    // The port is settled by Bind, so it can be read no earlier.
    m_port = m_socket.LocalAddress()->Port();
}

Listener::~Listener()
{
    // Closed by hand, as the member's own destructor would run after StopNetwork.
    m_socket.Close();
    os::StopNetwork();
}

Connection Listener::Accept() const
{
    if (!m_socket.Wait(true, false, kWaitMs).readable)
        throw std::runtime_error("nobody connects");
    return Connection(m_socket.Accept());
}

// A queue of no length holds one connection.
UnansweredPort::UnansweredPort() : m_queued(os::Socket::Tcp())
{
    const os::SocketAddress address = os::SocketAddress::Parse("127.0.0.1", Port()).value();
    // Being writable shows that the connection is made and so holds the one place in the queue.
    if (m_queued.Connect(address) == os::Socket::Connecting::Failed || !m_queued.Wait(false, true, kWaitMs).writable)
        throw std::runtime_error("cannot fill the queue of a listener");
}

} // namespace test
