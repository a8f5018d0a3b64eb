#include "simdevice/Server.h"

#include <algorithm>
#include <set>
#include <sys/eventfd.h>

namespace sim {
namespace {

// Streams that fall due within one tick are served together, which makes 64 channels cheap.
using Tick = std::chrono::duration<int64_t, std::centi>;

int TimeoutUntil(Clock::time_point due)
{
    if (due == kNever)
        return -1;
    const Clock::time_point now = Clock::now();
    if (due <= now)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::ceil<Tick>(due) - now).count());
}

} // namespace

Server::Server(Options options)
    : m_state{.options = std::move(options)}, m_listener(m_state.options.port),
      m_wakeUp(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    m_listener.Start();
    m_thread = std::thread(&Server::Run, this);
}

Server::~Server()
{
    {
        const auto lock = Lock();
        m_quitting = true;
    }
    m_thread.join();
}

std::unique_lock<std::recursive_mutex> Server::Lock()
{
    ++m_waiting;
    std::unique_lock lock(m_mutex);
    --m_waiting;
    eventfd_write(m_wakeUp.Get(), 1);
    return lock;
}

std::vector<Login*> Server::Logins()
{
    std::vector<Login*> logins;
    for (Peer& peer : m_peers) {
        if (Login* login = peer.GetLogin())
            logins.push_back(login);
    }
    return logins;
}

std::vector<Session*> Server::Sessions()
{
    std::vector<Session*> sessions;
    for (Peer& peer : m_peers) {
        if (Session* session = peer.GetSession())
            sessions.push_back(session);
    }
    return sessions;
}

std::vector<Connection> Server::Connections()
{
    std::vector<Connection> connections = m_closed;
    for (Peer& peer : m_peers)
        connections.push_back(peer.GetLink().Info());
    std::sort(connections.begin(), connections.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return connections;
}

Link& Server::Add(Socket socket, bool ipv6)
{
    const auto findLogin = [this](uint32_t loginId) -> Login* {
        for (Login* login : Logins()) {
            if (login->MainLink().Info().loginId == loginId)
                return login;
        }
        return nullptr;
    };
    auto link = std::make_shared<Link>(std::move(socket), Connection{.id = ++m_lastConnection, .ipv6 = ipv6});
    return m_peers.emplace_front(m_state, std::move(link), findLogin).GetLink();
}

void Server::Intercept(Device::Interceptor interceptor)
{
    m_interceptor = std::make_shared<Device::Interceptor>(std::move(interceptor));
}

void Server::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quitting) {
        const Clock::time_point due = m_stalled ? kNever : Transmit();
        Sweep();
        std::vector<pollfd> polled = PollSet();

        lock.unlock();
        poll(polled.data(), polled.size(), TimeoutUntil(due));
        while (m_waiting > 0) // at full speed the poll does not sleep, and the mutex is not fair
            std::this_thread::yield();
        lock.lock();

        eventfd_t count = 0;
        eventfd_read(m_wakeUp.Get(), &count);
        if (!m_stalled)
            Receive(polled);
    }
}

std::vector<pollfd> Server::PollSet()
{
    std::vector<pollfd> set{{m_wakeUp.Get(), POLLIN}};
    if (m_stalled)
        return set;
    for (const bool ipv6 : {false, true})
        set.push_back({m_listener.Listening(ipv6).Get(), POLLIN});
    for (Peer& peer : m_peers) {
        const Link& link = peer.GetLink();
        set.push_back({link.Descriptor(), static_cast<short>(link.HasUnsent() ? POLLIN | POLLOUT : POLLIN)});
    }
    return set;
}

void Server::Receive(const std::vector<pollfd>& polled)
{
    std::set<int> readable;
    for (const pollfd& entry : polled) {
        if (entry.revents & ~POLLOUT)
            readable.insert(entry.fd);
    }
    for (const bool ipv6 : {false, true}) {
        if (!readable.contains(m_listener.Listening(ipv6).Get()))
            continue;
        while (Socket socket = m_listener.Accept(ipv6))
            Add(std::move(socket), ipv6);
    }

    for (Peer& peer : m_peers) {
        if (readable.contains(peer.GetLink().Descriptor())) {
            peer.GetLink().Receive();
            peer.HandleRequests(Interceptor());
        }
    }
}

Device::Interceptor Server::Interceptor() const
{
    return [interceptor = m_interceptor](const Request& request) { // it may replace itself
        return interceptor && *interceptor ? (*interceptor)(request) : std::nullopt;
    };
}

// Links drain before the streams fill them, so a stream that finds its link full can count on a poll for writing.
Clock::time_point Server::Transmit()
{
    Clock::time_point due = kNever;
    for (Peer& peer : m_peers) {
        if (peer.NextAnswer() != kNever)
            peer.HandleRequests(Interceptor());
        due = std::min(due, peer.NextAnswer());
    }
    for (Peer& peer : m_peers)
        peer.GetLink().Flush(m_state.options.cutting.maxWrite);
    if (m_held)
        return due;

    const Clock::time_point now = Clock::now();
    for (Peer& peer : m_peers)
        due = std::min(due, peer.Pump(now));
    return due;
}

void Server::Sweep()
{
    m_peers.remove_if([this](Peer& peer) {
        const Connection& connection = peer.GetLink().Info();
        if (!connection.open && m_state.options.keepsLog)
            m_closed.push_back(connection);
        return !connection.open;
    });
}

} // namespace sim
