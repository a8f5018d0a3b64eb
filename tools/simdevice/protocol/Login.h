#pragma once

#include "simdevice/protocol/Streams.h"
#include "simdevice/protocol/Transfers.h"

#include <deque>

namespace sim {

// A client that has logged in: obeys the requests on its main link.
class Login {
public:
    Login(State& state, std::shared_ptr<Link> link, Request login);

    void Handle(const Request& request);
    // Sends what is due, and returns when to call again.
    Clock::time_point Pump(Clock::time_point now);

    Link& MainLink() { return *m_link; }
    Streams& Media() { return m_streams; }
    bool ListensToAlarms() const { return m_listensToAlarms; }
    // Says on the service link that the talk is over, and closes that link too if asked. False when it was not talking.
    bool EndTalk(bool closesLink);

private:
    void TakeTwin(const Request& twin);
    void KeepAlive(const Request& request);
    void OpenMedia(const Request& request);
    void Play(const Request& request);
    void ControlPlay(const Request& request);
    void Talk(const Request& request);
    void RawQuery(const Request& request);
    void RawConfigure(const Request& request);
    void Serial(const Request& request);
    void Other(const Request& request);

    State& m_state;
    std::shared_ptr<Link> m_link;
    Request m_login;
    Dialect m_dialect = Dialect::DvrClient; // until the login comes a second time
    Streams m_streams;
    Transfers m_transfers;
    std::deque<std::pair<Clock::time_point, Bytes>> m_searchAnswers; // in the order asked
    bool m_listensToAlarms = false;
    bool m_talking = false;
    bool m_hasEndedTalk = false; // audio that was on its way meanwhile is no fault
    std::optional<uint8_t> m_serialPort;
};

} // namespace sim
