// The other end of a TCP connection, for a test that scripts it by hand. Every wait is limited by kPatience.
#pragma once

#include "os/Socket.h"

#include <string>
#include <string_view>

namespace test {

class Connection {
public:
    explicit Connection(os::Socket socket) : m_socket(std::move(socket)) {}

    void Send(std::string_view bytes) const;
    // These two throw when the other side closes first.
    std::string Receive(size_t count);
    std::string ReceiveThrough(std::string_view end);
    std::string ReceiveUntilClosed();
    void Close() { m_socket.Close(); }

private:
    bool ReceiveMore();

    os::Socket m_socket;
    std::string m_held;
};

// Listens on a free port of the loopback address.
class Listener {
public:
    static constexpr int kBacklog = 16;

    explicit Listener(const std::string& host = "127.0.0.1", int backlog = kBacklog);
    ~Listener();

    uint16_t Port() const { return m_port; }
    os::SocketHandle Handle() const { return m_socket.Handle(); }
    Connection Accept() const;

private:
    os::Socket m_socket;
    uint16_t m_port = 0;
};

// A port on which Linux leaves a connect unanswered until the connect gives up: its listener's queue is full.
class UnansweredPort {
public:
    UnansweredPort();
    uint16_t Port() const { return m_listener.Port(); }

private:
    Listener m_listener{"127.0.0.1", 0};
    os::Socket m_queued;
};

// A port on which a connect is refused.
inline uint16_t ClosedPort()
{
    return Listener().Port();
}

} // namespace test
