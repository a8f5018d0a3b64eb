#pragma once

#include "simdevice/protocol/Peer.h"

#include <atomic>
#include <list>
#include <mutex>
#include <poll.h>
#include <thread>

namespace sim {

// The device's one thread and all that it serves. One lock guards everything; the thread drops it only to poll.
class Server {
public:
    explicit Server(Options options);
    ~Server();

    // Every other member needs this lock. The thread wakes afterwards, to act on what was changed.
    std::unique_lock<std::recursive_mutex> Lock();

    State& GetState() { return m_state; }
    Listener& GetListener() { return m_listener; }
    std::list<Peer>& Peers() { return m_peers; }
    std::vector<Login*> Logins();
    std::vector<Session*> Sessions();
    std::vector<Connection> Connections();

    Link& Add(Socket socket, bool ipv6);
    void Stall(bool stalled) { m_stalled = stalled; }
    void HoldMedia(bool held) { m_held = held; }
    void Intercept(Device::Interceptor interceptor);

private:
    void Run();
    std::vector<pollfd> PollSet();
    void Receive(const std::vector<pollfd>& polled);
    Clock::time_point Transmit();
    void Sweep();
    Device::Interceptor Interceptor() const;

    std::recursive_mutex m_mutex;
    std::atomic<int> m_waiting = 0; // for the mutex
    State m_state;
    Listener m_listener;
    Socket m_wakeUp;
    std::list<Peer> m_peers; // newest first
    std::vector<Connection> m_closed;
    std::shared_ptr<Device::Interceptor> m_interceptor;
    int m_lastConnection = 0;
    bool m_stalled = false;
    bool m_held = false;
    bool m_quitting = false;
    std::thread m_thread;
};

} // namespace sim
