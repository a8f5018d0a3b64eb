/*
 * Gives the socket layer its Winsock form. StartNetwork has to succeed before sockets are used,
 * and StopNetwork undoes one such start. Select copies the sets into native ones, lets Winsock cut
 * them down to the ready sockets, and writes those back. OfAdapter gives the first unicast address
 * of the first adapter that fits the name and family.
 */
#include "SocketApi.h"
#include "os/Socket.h"

#include <iphlpapi.h>

#include <cstddef>

namespace os {
namespace {

// Winsock's set is a count followed by that many sockets, so it can have any size.
class NativeSet {
public:
    // The count and the sockets each take one word of the size of a SOCKET, and the assertion
    // checks that the array does start one word in. Three sockets make four words: 3, a, b, c.
    explicit NativeSet(SocketSet* set) : m_set(set)
    {
        static_assert(offsetof(fd_set, fd_array) == sizeof(SOCKET));
        if (set && set->Size() > 0) {
            m_words.push_back(set->Size());
            m_words.insert(m_words.end(), set->Sockets().begin(), set->Sockets().end());
        }
    }

    // A missing or empty set goes to select as null. If all three are null, select fails and the
    // caller gets kSocketError.
    fd_set* Get() { return m_words.empty() ? nullptr : reinterpret_cast<fd_set*>(m_words.data()); }

    void WriteBack() const
    {
        if (m_words.empty())
            return;
        m_set->Clear();
        // Winsock updates a count of type u_int, which is just the low half of the first word in a
        // 64-bit build, so the cast reads that part alone.
        for (size_t i = 1; i <= static_cast<u_int>(m_words[0]); ++i)
            m_set->Add(static_cast<SocketHandle>(m_words[i]));
    }

private:
    SocketSet* m_set;
    std::vector<SOCKET> m_words;
};

bool IsNamed(const IP_ADAPTER_ADDRESSES& adapter, const std::string& name)
{
    char own[MAX_ADAPTER_NAME_LENGTH * 2] = {};
    // One byte is held back in the zeroed buffer so that the name ends in a zero.
    WideCharToMultiByte(CP_ACP, 0, adapter.FriendlyName, -1, own, sizeof(own) - 1, nullptr, nullptr);
    return name == own;
}

} // namespace

bool StartNetwork()
{
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void StopNetwork()
{
    WSACleanup();
}

int LastSocketError()
{
    return WSAGetLastError();
}

bool SetBlocking(SocketHandle socket, bool blocking)
{
    // FIONBIO takes nonzero for non-blocking, the reverse of the parameter.
    u_long nonBlocking = !blocking;
    return ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &nonBlocking) == 0;
}

int Select(SocketSet* readable, SocketSet* writable, SocketSet* failed, int milliseconds)
{
    NativeSet read(readable), write(writable), except(failed);
    // 2500 ms becomes 2 s and 500'000 microseconds. A negative time passes no limit at all and
    // waits until a socket is ready.
    timeval limit{milliseconds / 1000, milliseconds % 1000 * 1000};
    const int count = select(0, read.Get(), write.Get(), except.Get(), milliseconds < 0 ? nullptr : &limit);
    // On an error the caller's sets stay as they were; after a timeout they are written back
    // empty.
    if (count < 0)
        return kSocketError;
    for (const NativeSet* set : {&read, &write, &except})
        set->WriteBack();
    return count;
}

std::optional<SocketAddress> SocketAddress::OfAdapter(const std::string& name, Family family)
{
    constexpr ULONG kFlags = GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_PREFIX;
    ULONG size = 4096;
    std::vector<IP_ADAPTER_ADDRESSES> buffer;
    const auto query = [&] {
        // The size is in bytes, and the extra element covers the division's remainder. Elements of
        // the record's own type keep the buffer aligned for it.
        buffer.resize(size / sizeof(IP_ADAPTER_ADDRESSES) + 1);
        return GetAdaptersAddresses(family == Family::V4 ? AF_INET : AF_INET6, kFlags, nullptr, buffer.data(), &size);
    };
    ULONG result = query();
    // The first call has stored the size it needs in size, so the second makes the buffer that
    // large.
    if (result == ERROR_BUFFER_OVERFLOW)
        result = query();
    // The records are linked inside the buffer. After an error the walk starts at null and finds
    // nothing.
    for (auto* adapter = result == NO_ERROR ? buffer.data() : nullptr; adapter; adapter = adapter->Next) {
        if (adapter->FirstUnicastAddress && (name.empty() || IsNamed(*adapter, name))) {
            const SOCKET_ADDRESS& address = adapter->FirstUnicastAddress->Address;
            return FromRecord(address.lpSockaddr, address.iSockaddrLength);
        }
    }
    return std::nullopt;
}

} // namespace os
