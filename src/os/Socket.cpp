/*
 * Sockets and addresses are put on top of the system's socket calls here. A SocketAddress passes
 * through AddressRecord on its way into a call and back out, and handles are narrowed by Native
 * just before use. New sockets go through Adopt, which makes them non-blocking, so sending,
 * receiving and connecting may answer that they would block; the caller then uses Wait and tries
 * again. Transfer results pass through ByteCount, which turns the system's error into kWouldBlock
 * or kSocketError.
 */
#include "os/Socket.h"

#include "SocketApi.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace os {

// A SocketAddress as the system's calls take and give it.
struct AddressRecord {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);

    AddressRecord() = default;

    // Fills a record of the exact family type and copies it into the storage, which is large
    // enough for either. The length is set inside the memcpy argument, so the system is told the
    // size of the family's own record, not that of the whole storage.
    explicit AddressRecord(const SocketAddress& address)
    {
        if (address.m_family == Family::V4) {
            sockaddr_in record{.sin_family = AF_INET, .sin_port = htons(address.m_port)};
            std::memcpy(&record.sin_addr, address.m_host.data(), sizeof(record.sin_addr));
            std::memcpy(&storage, &record, length = sizeof(record));
        } else {
            sockaddr_in6 record{.sin6_family = AF_INET6, .sin6_port = htons(address.m_port)};
            record.sin6_scope_id = address.m_scope;
            std::memcpy(&record.sin6_addr, address.m_host.data(), sizeof(record.sin6_addr));
            std::memcpy(&storage, &record, length = sizeof(record));
        }
    }

    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }

    // Needs both a known family and enough bytes for that family's record; an untouched record has
    // family 0 and so gives nothing.
    std::optional<SocketAddress> ToAddress() const
    {
        if (storage.ss_family == AF_INET && size_t(length) >= sizeof(sockaddr_in)) {
            sockaddr_in record;
            std::memcpy(&record, &storage, sizeof(record));
            SocketAddress address(Family::V4, ntohs(record.sin_port));
            std::memcpy(address.m_host.data(), &record.sin_addr, sizeof(record.sin_addr));
            return address;
        }
        if (storage.ss_family == AF_INET6 && size_t(length) >= sizeof(sockaddr_in6)) {
            sockaddr_in6 record;
            std::memcpy(&record, &storage, sizeof(record));
            SocketAddress address(Family::V6, ntohs(record.sin6_port));
            std::memcpy(address.m_host.data(), &record.sin6_addr, sizeof(record.sin6_addr));
            address.m_scope = record.sin6_scope_id;
            return address;
        }
        return std::nullopt;
    }
};

namespace {

constexpr size_t kLongestHostName = 256;

NativeSocket Native(SocketHandle handle)
{
    return static_cast<NativeSocket>(handle);
}

int NativeFamily(Family family)
{
    return family == Family::V4 ? AF_INET : AF_INET6;
}

// Some systems take the size as an int. A larger buffer is cut to INT_MAX, so the call moves only
// a part and the returned count tells how much.
int Length(size_t size)
{
    return static_cast<int>(std::min<size_t>(size, INT_MAX));
}

// Must follow the socket call directly, because another failing call would replace the error that
// it reads. A count of 0 passes through unchanged.
int ByteCount(intptr_t result)
{
    if (result >= 0)
        return static_cast<int>(result);
    return IsWouldBlock(LastSocketError()) ? kWouldBlock : kSocketError;
}

// The option's size is that of T, so the type of the argument matters: the literal 1 goes out as
// an int, a group request as a whole ip_mreq.
template <typename T>
bool SetOption(SocketHandle socket, int level, int name, const T& value)
{
    return setsockopt(Native(socket), level, name, reinterpret_cast<const char*>(&value), sizeof(value)) == 0;
}

// A failed call's handle equals kNoSocket after the cast, so it skips the setup and comes back as
// a closed Socket.
Socket Adopt(NativeSocket native)
{
    Socket socket(static_cast<SocketHandle>(native));
    if (socket.IsOpen()) {
        ForbidInheritance(native);
        socket.SetBlocking(false);
    }
    return socket;
}

} // namespace

SocketAddress::SocketAddress(Family family, uint16_t port) : m_family(family), m_port(port) {}

std::optional<SocketAddress> SocketAddress::Parse(const std::string& host, uint16_t port)
{
    const std::string bare = host.starts_with('[') ? host.substr(1, host.find(']') - 1) : host;
    for (Family family : {Family::V4, Family::V6}) {
        SocketAddress address(family, port);
        if (inet_pton(NativeFamily(family), (family == Family::V4 ? host : bare).c_str(), address.m_host.data()) == 1)
            return address;
    }
    return std::nullopt;
}

std::optional<SocketAddress> SocketAddress::Resolve(const std::string& host, uint16_t port)
{
    if (auto numeric = Parse(host, port))
        return numeric;
    // Only IPv4 is asked for. The service "0" is a placeholder, as WithPort sets the real port on
    // the answer.
    const addrinfo hints{.ai_family = AF_INET};
    addrinfo* answers = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), "0", &hints, &answers) != 0)
        return std::nullopt;
    // The first answer is copied out before the list that holds it is freed.
    const auto address = FromRecord(answers->ai_addr, answers->ai_addrlen);
    freeaddrinfo(answers);
    return address ? std::optional(address->WithPort(port)) : std::nullopt;
}

// The bytes are copied into aligned storage of our own, at most as many as fit; a record cut too
// short for its family is refused by ToAddress.
std::optional<SocketAddress> SocketAddress::FromRecord(const void* record, size_t length)
{
    if (!record)
        return std::nullopt;
    AddressRecord copy;
    copy.length = static_cast<socklen_t>(std::min(length, sizeof(copy.storage)));
    std::memcpy(&copy.storage, record, copy.length);
    return copy.ToAddress();
}

std::optional<SocketAddress> SocketAddress::OfThisHost()
{
    // The extra zero byte lies beyond the length given to gethostname, so a name that fills all
    // 256 bytes still ends.
    char name[kLongestHostName + 1] = {};
    return gethostname(name, kLongestHostName) == 0 ? Resolve(name) : std::nullopt;
}

SocketAddress SocketAddress::WithPort(uint16_t port) const
{
    SocketAddress address = *this;
    address.m_port = port;
    return address;
}

std::string SocketAddress::Host() const
{
    char text[INET6_ADDRSTRLEN] = {};
    auto host = m_host;
    inet_ntop(NativeFamily(m_family), host.data(), text, sizeof(text));
    return text;
}

std::string SocketAddress::ToString() const
{
    return (m_family == Family::V4 ? Host() : "[" + Host() + "]") + ":" + std::to_string(m_port);
}

// Closed sockets and duplicates are dropped, so Size counts distinct open handles. The search is
// linear.
void SocketSet::Add(SocketHandle socket)
{
    if (socket != kNoSocket && !Contains(socket))
        m_sockets.push_back(socket);
}

bool SocketSet::Contains(SocketHandle socket) const
{
    return std::find(m_sockets.begin(), m_sockets.end(), socket) != m_sockets.end();
}

int Send(SocketHandle socket, const void* data, size_t size)
{
    return ByteCount(send(Native(socket), static_cast<const char*>(data), Length(size), kSendFlags));
}

int Receive(SocketHandle socket, void* buffer, size_t size)
{
    return ByteCount(recv(Native(socket), static_cast<char*>(buffer), Length(size), 0));
}

std::optional<SocketAddress> LocalAddress(SocketHandle socket)
{
    // The length goes in as the room available and comes back as the size of the address written.
    AddressRecord record;
    return getsockname(Native(socket), record.Get(), &record.length) == 0 ? record.ToAddress() : std::nullopt;
}

std::optional<SocketAddress> PeerAddress(SocketHandle socket)
{
    AddressRecord record;
    return getpeername(Native(socket), record.Get(), &record.length) == 0 ? record.ToAddress() : std::nullopt;
}

Socket& Socket::operator=(Socket&& other) noexcept
{
    // Without this test a move onto itself would close the socket and then detach nothing.
    if (this != &other) {
        Close();
        m_handle = other.Detach();
    }
    return *this;
}

Socket Socket::Tcp(Family family)
{
    return Adopt(socket(NativeFamily(family), SOCK_STREAM, 0));
}

Socket Socket::Udp(Family family)
{
    return Adopt(socket(NativeFamily(family), SOCK_DGRAM, 0));
}

// The peer's address is not asked for here; PeerAddress gives it later.
Socket Socket::Accept(SocketHandle listener)
{
    return Adopt(accept(Native(listener), nullptr, nullptr));
}

SocketHandle Socket::Detach()
{
    return std::exchange(m_handle, kNoSocket);
}

void Socket::Shutdown() const
{
    shutdown(Native(m_handle), kShutdownBoth);
}

void Socket::ShutdownSending() const
{
    shutdown(Native(m_handle), kShutdownSending);
}

void Socket::Close()
{
    // Detach empties m_handle before the native close, so a second Close, or the destructor after
    // Close, does nothing.
    if (IsOpen())
        CloseNative(Native(Detach()));
}

bool Socket::Bind(const SocketAddress& local) const
{
    AddressRecord record(local);
    return bind(Native(m_handle), record.Get(), record.length) == 0;
}

bool Socket::Listen(int backlog) const
{
    return listen(Native(m_handle), backlog) == 0;
}

// InProgress is the usual answer for a non-blocking stream. Wait for writing or failure, then read
// PendingError for the outcome.
Socket::Connecting Socket::Connect(const SocketAddress& peer) const
{
    AddressRecord record(peer);
    if (connect(Native(m_handle), record.Get(), record.length) == 0)
        return Connecting::Done;
    return IsWouldBlock(LastSocketError()) ? Connecting::InProgress : Connecting::Failed;
}

int Socket::PendingError() const
{
    int error = 0;
    socklen_t length = sizeof(error);
    // Reading SO_ERROR also clears it, so keep the result: asking again may give 0. When the query
    // itself fails, its own error is returned instead.
    if (getsockopt(Native(m_handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return LastSocketError();
    return error;
}

bool Socket::JoinGroup(const SocketAddress& group, const SocketAddress& localInterface) const
{
    // The request has room for 4 address bytes each, which is what HostBytes gives for IPv4.
    if (group.GetFamily() != Family::V4 || localInterface.GetFamily() != Family::V4)
        return false;
    ip_mreq request{};
    std::memcpy(&request.imr_multiaddr, group.HostBytes().data(), sizeof(request.imr_multiaddr));
    std::memcpy(&request.imr_interface, localInterface.HostBytes().data(), sizeof(request.imr_interface));
    return SetOption(m_handle, IPPROTO_IP, IP_ADD_MEMBERSHIP, request);
}

bool Socket::SetReuseAddress() const
{
    return SetOption(m_handle, SOL_SOCKET, SO_REUSEADDR, 1);
}

bool Socket::SetNoDelay() const
{
    return SetOption(m_handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool Socket::SetKeepAlive() const
{
    return SetOption(m_handle, SOL_SOCKET, SO_KEEPALIVE, 1);
}

bool Socket::SetReceiveBufferSize(int bytes) const
{
    return SetOption(m_handle, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool Socket::SetSendBufferSize(int bytes) const
{
    return SetOption(m_handle, SOL_SOCKET, SO_SNDBUF, bytes);
}

int Socket::SendTo(const void* data, size_t size, const SocketAddress& peer) const
{
    AddressRecord record(peer);
    return ByteCount(sendto(Native(m_handle), static_cast<const char*>(data), Length(size), kSendFlags, record.Get(),
                            record.length));
}

int Socket::ReceiveFrom(void* buffer, size_t size, SocketAddress& sender) const
{
    AddressRecord record;
    const int count = ByteCount(
        recvfrom(Native(m_handle), static_cast<char*>(buffer), Length(size), 0, record.Get(), &record.length));
    // When the call fails or gives no address, the sender becomes the unspecified IPv4 address
    // with port 0, not what the caller had there before.
    sender = record.ToAddress().value_or(SocketAddress());
    return count;
}

Readiness Socket::Wait(bool forReading, bool forWriting, int milliseconds) const
{
    SocketSet readable, writable, failed;
    if (forReading)
        readable.Add(m_handle);
    if (forWriting)
        writable.Add(m_handle);
    // Failure is watched whatever the caller asks for, so a wait for neither reading nor writing
    // still has a socket in its sets. On a closed Socket all three stay empty, Select reports an
    // error, and the answer is `failed`. A timeout leaves all three flags false.
    failed.Add(m_handle);
    if (Select(&readable, &writable, &failed, milliseconds) < 0)
        return {.failed = true};
    return {readable.Size() > 0, writable.Size() > 0, failed.Size() > 0};
}

} // namespace os
