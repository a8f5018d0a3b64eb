/*
 * Wraps TCP and UDP sockets in an owner that closes them. The helpers report failure by returning
 * an invalid Socket, while Listener throws. A Listener binds each address twice: its constructor
 * reserves the port, and Start binds a second socket that listens. Stop closes the second ones
 * only, so a later Start gets the same port.
 */
#include "simdevice/net/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace sim {
namespace {

constexpr int kPortAttempts = 20;

// Small, so that a pause or a seek takes effect soon.
constexpr int kSendBufferSize = 128 * 1024;

// The type of the value decides the length passed to the system, so an int option needs an int
// argument.
template <typename Value>
void SetOption(const Socket& socket, int level, int name, Value value)
{
    setsockopt(socket.Get(), level, name, &value, sizeof value);
}

// Takes bind or connect as the call. On failure the socket passed in is closed on return. Listener
// reads errno after a failed bind, so nothing that sets it should be added in between.
template <typename Address>
Socket Apply(int (*call)(int, const sockaddr*, socklen_t), Socket socket, const Address& address)
{
    return call(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? std::move(socket)
                                                                                                : Socket();
}

sockaddr_in Loopback(uint16_t port)
{
    return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

Socket Bind(bool ipv6, uint16_t port)
{
    Socket bound(socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Lets the listening socket bind to the port that the reserved one already holds.
    SetOption(bound, SOL_SOCKET, SO_REUSEADDR, 1);
    if (!ipv6)
        return Apply(bind, std::move(bound), Loopback(port));
    return Apply(bind, std::move(bound),
                 sockaddr_in6{.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = in6addr_loopback});
}

// Needed after binding to port 0, when the system has picked the number. Reads an IPv4 address
// only.
uint16_t LocalPort(const Socket& socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

Socket Tuned(Socket socket)
{
    if (socket) {
        SetOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
        SetOption(socket, SOL_SOCKET, SO_SNDBUF, kSendBufferSize);
    }
    return socket;
}

[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

// The parameter already owns the new descriptor; after the swap it closes the old one as it goes
// out of scope.
Socket& Socket::operator=(Socket other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    return *this;
}

Socket::~Socket()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

Listener::Listener(uint16_t port)
{
    // The port that the system picks for IPv4 may be taken in IPv6.
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // The socket of the last attempt is closed only after the new one is bound, so with port 0
        // the system has to pick another port.
        m_reserved[false] = Bind(false, port);
        if (!m_reserved[false])
            Fail("bind");
        m_port = LocalPort(m_reserved[false]);
        m_reserved[true] = Bind(true, m_port);
        // Only a port in use is worth another attempt. Any other error is taken to mean that there
        // is no ::1, and the listener goes on with IPv4 alone.
        if (m_reserved[true] || errno != EADDRINUSE)
            return;
    }
    Fail("bind in IPv6");
}

void Listener::Start()
{
    for (const bool ipv6 : {false, true}) {
        // Skips what already listens, so a second Start changes nothing, and skips IPv6 where it
        // could not be reserved.
        if (m_listening[ipv6] || !m_reserved[ipv6])
            continue;
        m_listening[ipv6] = Bind(ipv6, m_port);
        if (!m_listening[ipv6] || listen(m_listening[ipv6].Get(), SOMAXCONN) != 0)
            Fail("listen");
    }
}

void Listener::Stop()
{
    for (Socket& socket : m_listening) {
        shutdown(socket.Get(), SHUT_RDWR); // a poll in progress would keep a closed socket listening
        socket = Socket();
    }
}

Socket Listener::Accept(bool ipv6) const
{
    // The accepted socket is a blocking one; Link asks for MSG_DONTWAIT on each call instead.
    return Tuned(Socket(accept4(m_listening[ipv6].Get(), nullptr, nullptr, SOCK_CLOEXEC)));
}

Socket ConnectToLoopback(uint16_t port)
{
    return Tuned(Apply(connect, Socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), Loopback(port)));
}

Socket OpenDatagrams(const std::string& group, uint16_t port)
{
    Socket sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = Loopback(port);
    if (!group.empty()) {
        // Must come before inet_pton, which overwrites the loopback address with the group. The
        // TTL of 0 keeps the datagrams on this machine.
        SetOption(sender, IPPROTO_IP, IP_MULTICAST_IF, address.sin_addr);
        SetOption(sender, IPPROTO_IP, IP_MULTICAST_TTL, 0);
        if (inet_pton(AF_INET, group.c_str(), &address.sin_addr) != 1 || !IN_MULTICAST(ntohl(address.sin_addr.s_addr)))
            return Socket();
    }
    // For datagrams, connect sends nothing; it fixes the destination, so that Link can use plain
    // send.
    return Apply(connect, std::move(sender), address);
}

} // namespace sim
