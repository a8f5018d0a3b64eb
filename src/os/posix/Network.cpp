/*
 * Gives the socket layer its POSIX form: blocking mode through fcntl, waiting through poll,
 * adapter addresses through getifaddrs. Select takes sets of sockets as the classic call does,
 * flattens them into one poll list, and then refills each set with just its ready sockets. The
 * reason for a failure stays in errno, so LastSocketError has to be asked before another call
 * changes it.
 */
#include "SocketApi.h"
#include "os/Socket.h"

#include <ifaddrs.h>
#include <poll.h>

#include <memory>

namespace os {

bool StartNetwork()
{
    return true;
}

void StopNetwork() {}

int LastSocketError()
{
    return errno;
}

bool SetBlocking(SocketHandle socket, bool blocking)
{
    const int flags = fcntl(int(socket), F_GETFL);
    // F_SETFL replaces the status flags as a whole, so the present ones are read first and one bit
    // is changed in them.
    return flags >= 0 && fcntl(int(socket), F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

int Select(SocketSet* readable, SocketSet* writable, SocketSet* failed, int milliseconds)
{
    // A hang-up or an error counts as readable and writable too, so that the caller's next read or
    // write meets it. The failed set asks for nothing, because poll reports POLLERR and POLLNVAL
    // unasked.
    const struct {
        SocketSet* set;
        short asked;
        short ready;
    } kinds[] = {{readable, POLLIN, POLLIN | POLLHUP | POLLERR},
                 {writable, POLLOUT, POLLOUT | POLLHUP | POLLERR},
                 {failed, 0, POLLERR | POLLNVAL}};

    std::vector<pollfd> entries;
    for (const auto& kind : kinds) {
        for (size_t i = 0; kind.set && i < kind.set->Size(); ++i)
            entries.push_back({.fd = int(kind.set->Sockets()[i]), .events = kind.asked});
    }
    // An interrupted wait is treated like a timeout: no entry has a result, so the sets come back
    // empty and the count is 0. Without a single socket the answer is an error at once, with no
    // wait.
    if (entries.empty() || (poll(entries.data(), entries.size(), milliseconds) < 0 && errno != EINTR))
        return kSocketError;

    // Entries lie in the order of kinds, so this walk must take the sets in the same order, and
    // must read a set's size before Clear empties it. A socket that is ready in two sets counts
    // twice.
    int count = 0;
    auto entry = entries.begin();
    for (const auto& kind : kinds) {
        if (!kind.set)
            continue;
        const auto end = entry + std::ptrdiff_t(kind.set->Size());
        for (kind.set->Clear(); entry != end; ++entry) {
            if (entry->revents & kind.ready)
                kind.set->Add(entry->fd);
        }
        count += int(kind.set->Size());
    }
    return count;
}

std::optional<SocketAddress> SocketAddress::OfAdapter(const std::string& name, Family family)
{
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return std::nullopt;
    // Frees the list on each way out, after FromRecord has read the address that lies in it.
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(first, freeifaddrs);
    const bool v4 = family == Family::V4;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr. An empty name matches the first
        // interface that has the family.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == (v4 ? AF_INET : AF_INET6) &&
            (name.empty() || name == entry->ifa_name))
            return FromRecord(entry->ifa_addr, v4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    }
    return std::nullopt;
}

} // namespace os
