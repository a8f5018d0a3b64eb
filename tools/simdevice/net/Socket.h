// The few socket calls that the device needs. All traffic stays on loopback.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace sim {

// Owns a descriptor.
class Socket {
public:
    explicit Socket(int descriptor = -1) : m_descriptor(descriptor) {}
    Socket(Socket&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    Socket& operator=(Socket other) noexcept;
    ~Socket();

    int Get() const { return m_descriptor; }
    explicit operator bool() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

// One port on 127.0.0.1 and, where the machine has it, on ::1.
class Listener {
public:
    explicit Listener(uint16_t port);

    uint16_t Port() const { return m_port; }
    void Start();
    void Stop();

    // Invalid while stopped.
    const Socket& Listening(bool ipv6) const { return m_listening[ipv6]; }
    Socket Accept(bool ipv6) const;

private:
    uint16_t m_port = 0;
    Socket m_reserved[2]; // bound but never listening: keeps other programs off the port while the device is stopped
    Socket m_listening[2];
};

Socket ConnectToLoopback(uint16_t port);

// Sends to a multicast group through the loopback interface, or to 127.0.0.1 when the group is empty.
Socket OpenDatagrams(const std::string& group, uint16_t port);

} // namespace sim
