#pragma once

#include "simdevice/Device.h"
#include "simdevice/protocol/Login.h"
#include "simdevice/protocol/Session.h"

#include <deque>

namespace sim {

// Whoever is at the other end of one link. Its first requests decide what it is: a login, a sub-link or a session.
class Peer {
public:
    using FindLogin = std::function<Login*(uint32_t loginId)>;

    Peer(State& state, std::shared_ptr<Link> link, FindLogin findLogin);

    // Handles the whole requests that the link has received, each when its answer falls due.
    void HandleRequests(const Device::Interceptor& interceptor);
    // When a request that has come is to be obeyed; kNever when none waits.
    Clock::time_point NextAnswer() const;

    Clock::time_point Pump(Clock::time_point now);

    Link& GetLink() { return *m_link; }
    Login* GetLogin() { return m_login && m_link->Info().open ? &*m_login : nullptr; }
    Session* GetSession() { return m_session ? &*m_session : nullptr; }

private:
    std::optional<Request> TakeRequest();
    void Handle(const Request& request);
    void Relay(const Request& handshake);
    void LogIn(const Request& request);
    void Bind(const Request& request);
    void Stray(const Request& request);

    State& m_state;
    std::shared_ptr<Link> m_link;
    FindLogin m_findLogin;
    std::optional<Login> m_login;
    std::optional<Session> m_session;
    std::deque<Request> m_waiting; // for their answer, oldest first
};

} // namespace sim
