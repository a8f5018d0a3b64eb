#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace os {

// Counted; on Windows no socket works outside such a pair.
bool StartNetwork();
void StopNetwork();

// The system's code for the last failed socket call of this thread.
int LastSocketError();

enum class Family { V4, V6 };

// An IPv4 or IPv6 address with a port.
class SocketAddress {
public:
    // The unspecified address of a family.
    explicit SocketAddress(Family family = Family::V4, uint16_t port = 0);
    // A numeric host; IPv6 with or without brackets.
    static std::optional<SocketAddress> Parse(const std::string& host, uint16_t port = 0);
    // A numeric host, or else the first IPv4 answer for a name. Blocks while the name service does.
    static std::optional<SocketAddress> Resolve(const std::string& host, uint16_t port = 0);
    // From one of the system's address records.
    static std::optional<SocketAddress> FromRecord(const void* record, size_t length);
    // The first address of the named adapter, or of any adapter when the name is empty.
    static std::optional<SocketAddress> OfAdapter(const std::string& name, Family family);
    // The first IPv4 address of this computer's own name.
    static std::optional<SocketAddress> OfThisHost();

    Family GetFamily() const { return m_family; }
    uint16_t Port() const { return m_port; }
    SocketAddress WithPort(uint16_t port) const;
    // Numeric, without brackets.
    std::string Host() const;
    // "host:port" or "[host]:port".
    std::string ToString() const;
    // In network order: 4 or 16 bytes.
    std::span<const uint8_t> HostBytes() const { return {m_host.data(), m_family == Family::V4 ? 4u : 16u}; }
    bool IsSameHost(const SocketAddress& other) const { return WithPort(0) == other.WithPort(0); }
    bool operator==(const SocketAddress&) const = default;

private:
    friend struct AddressRecord;

    Family m_family;
    std::array<uint8_t, 16> m_host{};
    uint16_t m_port;
    uint32_t m_scope = 0;
};

using SocketHandle = intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// What sending and receiving give in place of a byte count. Receiving 0 bytes from a stream means the peer closed.
inline constexpr int kSocketError = -1;
inline constexpr int kWouldBlock = -2;

// Any number of sockets, for Select.
class SocketSet {
public:
    void Add(SocketHandle socket);
    bool Contains(SocketHandle socket) const;
    size_t Size() const { return m_sockets.size(); }
    const std::vector<SocketHandle>& Sockets() const { return m_sockets; }
    void Clear() { m_sockets.clear(); }

private:
    std::vector<SocketHandle> m_sockets;
};

// Waits in real time until a socket is ready, and leaves only the ready ones in the sets (any of which may be null).
// A failed connect shows in `failed`. Returns how many are left in the sets, or kSocketError, also for empty sets.
int Select(SocketSet* readable, SocketSet* writable, SocketSet* failed, int milliseconds);

struct Readiness {
    bool readable = false;
    bool writable = false;
    bool failed = false;
};

bool SetBlocking(SocketHandle socket, bool blocking);
int Send(SocketHandle socket, const void* data, size_t size);
int Receive(SocketHandle socket, void* buffer, size_t size);
std::optional<SocketAddress> LocalAddress(SocketHandle socket);
std::optional<SocketAddress> PeerAddress(SocketHandle socket);

// Owns one socket. New sockets, accepted ones too, do not block and are not inherited by child processes.
class Socket {
public:
    enum class Connecting { Done, InProgress, Failed };

    Socket() = default;
    explicit Socket(SocketHandle handle) : m_handle(handle) {}
    Socket(Socket&& other) noexcept : m_handle(other.Detach()) {}
    Socket& operator=(Socket&& other) noexcept;
    ~Socket() { Close(); }

    // These give a closed socket on failure.
    static Socket Tcp(Family family = Family::V4);
    static Socket Udp(Family family = Family::V4);
    static Socket Accept(SocketHandle listener);
    Socket Accept() const { return Accept(m_handle); }

    bool IsOpen() const { return m_handle != kNoSocket; }
    SocketHandle Handle() const { return m_handle; }
    SocketHandle Detach();
    void Shutdown() const;
    // The peer reads the end of the stream, and may still send.
    void ShutdownSending() const;
    void Close();

    bool Bind(const SocketAddress& local) const;
    bool Listen(int backlog) const;
    Connecting Connect(const SocketAddress& peer) const;
    // The outcome of a connect that has ended: 0 when it succeeded.
    int PendingError() const;
    // IPv4 only; the unspecified interface leaves the choice to the routing table.
    bool JoinGroup(const SocketAddress& group, const SocketAddress& localInterface = SocketAddress()) const;

    bool SetBlocking(bool blocking) const { return os::SetBlocking(m_handle, blocking); }
    bool SetReuseAddress() const;
    bool SetNoDelay() const;
    bool SetKeepAlive() const;
    bool SetReceiveBufferSize(int bytes) const;
    bool SetSendBufferSize(int bytes) const;

    int Send(const void* data, size_t size) const { return os::Send(m_handle, data, size); }
    int Receive(void* buffer, size_t size) const { return os::Receive(m_handle, buffer, size); }
    int SendTo(const void* data, size_t size, const SocketAddress& peer) const;
    int ReceiveFrom(void* buffer, size_t size, SocketAddress& sender) const;
    // Select for this socket alone. A wait that itself fails counts as `failed`.
    Readiness Wait(bool forReading, bool forWriting, int milliseconds) const;

    std::optional<SocketAddress> LocalAddress() const { return os::LocalAddress(m_handle); }
    std::optional<SocketAddress> PeerAddress() const { return os::PeerAddress(m_handle); }

private:
    SocketHandle m_handle = kNoSocket;
};

} // namespace os
