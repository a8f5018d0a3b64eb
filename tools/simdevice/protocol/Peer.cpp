/*
 * Cuts the bytes of one link into requests, holds them until their answer is due, and routes each
 * by what the link has become. TakeRequest finds where a request ends, HandleRequests obeys or
 * queues it, and Handle passes it to the session, the login or one of the first-contact steps. A
 * session's set-up or a good login changes the routing of what follows, so the order of arrival
 * matters. Login ids come from the count of accepted logins in the shared State, and Bind judges a
 * sub-link's id by that same count.
 */
#include "simdevice/protocol/Peer.h"

#include "simdevice/protocol/Identity.h"
#include "simdevice/protocol/Packets.h"

#include <cstdlib>
#include <utility>

namespace sim {
namespace {

constexpr std::string_view kHandshakeStart = "POST /ConnectionReady HTTP/1.1\r\n";
constexpr std::string_view kHandshakeBodyStart = "\r\n\r\n\t\t\t\t";
constexpr std::string_view kHandshakeLength = "Content-Length: ";

constexpr uint8_t kVersionProbe = 100;
constexpr uint32_t kLoginMark = 0xAAA1;
constexpr uint8_t kHasCredentials = 0xFF;
constexpr uint32_t kLoginIdBase = 0x5A1B2C00; // every byte matters
// Goes into byte 9 of the reply to a refused login, where 0 is a reason like the other and not a
// success.
enum Refusal : uint8_t { kWrongPassword = 0, kWrongUser = 1 };
enum BindKind : uint8_t { kMediaLink = 1, kServiceLink = 2 };

std::string_view AsText(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool IsHandshake(ByteView bytes)
{
    return AsText(bytes).starts_with(kHandshakeStart);
}

// More than is there while the head is incomplete.
size_t HandshakeSize(std::string_view text)
{
    const size_t headEnd = text.find(kHandshakeBodyStart);
    if (headEnd == text.npos)
        return text.size() + 1;
    // strtoul needs a terminated text, which a view into the inbox is not. Cutting at the head
    // also keeps a length field inside the body from being found.
    const std::string head(text.substr(0, headEnd));
    const size_t field = head.find(kHandshakeLength);
    const size_t length = field == head.npos ? 0 : std::strtoul(&head[field + kHandshakeLength.size()], nullptr, 10);
    // The length counts what follows the four tabs: a head that ends at 100 with a length of 50
    // gives 100 + 8 + 50 = 158. The cap keeps a huge length from wrapping the sum, which still
    // comes out above kMaxPacketSize, so that TakeRequest refuses it.
    return headEnd + kHandshakeBodyStart.size() + std::min(length, kMaxPacketSize);
}

// No value means that the login is accepted. Callers must test for presence and not for zero, as a
// wrong password is reason 0. A refusal set in the options wins before the credentials are looked
// at.
std::optional<uint8_t> RefusalOf(const Options& options, const Request& login)
{
    if (options.refuseLogin)
        return options.refuseLogin;
    switch (CheckCredentials(options, login.Body())) {
    case Credentials::WrongPassword: return kWrongPassword;
    case Credentials::WrongUser: return kWrongUser;
    default: return std::nullopt;
    }
}

} // namespace

Peer::Peer(State& state, std::shared_ptr<Link> link, FindLogin findLogin)
    : m_state(state), m_link(std::move(link)), m_findLogin(std::move(findLogin))
{
}

void Peer::HandleRequests(const Device::Interceptor& interceptor)
{
    const Clock::time_point now = Clock::now();
    // An intercepted request never reaches Handle, so it changes no state here: a login answered
    // by the interceptor creates no Login.
    const auto obey = [&](const Request& request) {
        if (const std::optional<Bytes> answer = interceptor(request))
            m_link->Send(*answer);
        else
            Handle(request);
    };
    while (std::optional<Request> request = TakeRequest()) {
        request->arrival = now;
        if (m_state.options.keepsLog)
            m_state.requests.push_back(*request);
        // A session's set-up changes how the next request is read, so sessions are never slowed.
        if (request->session || (m_waiting.empty() && m_state.options.answerDelayMs == 0))
            obey(*request);
        else
            m_waiting.push_back(std::move(*request));
    }
    // The delay is the same for each request, so the front of the queue is the first to fall due.
    // When the queue is empty, NextAnswer gives kNever and the loop ends.
    while (!m_waiting.empty() && NextAnswer() <= now) {
        const Request request = std::move(m_waiting.front());
        m_waiting.pop_front();
        obey(request);
    }
}

Clock::time_point Peer::NextAnswer() const
{
    if (m_waiting.empty())
        return kNever;
    return m_waiting.front().arrival + std::chrono::milliseconds(m_state.options.answerDelayMs);
}

Clock::time_point Peer::Pump(Clock::time_point now)
{
    if (!m_link->Usable())
        return kNever;
    // A peer has a login or a session, not both: a session takes over the requests that follow it,
    // and a login gives the link a role with which no set-up is recognised.
    return m_login ? m_login->Pump(now) : m_session ? m_session->Pump(now) : kNever;
}

std::optional<Request> Peer::TakeRequest()
{
    Bytes& inbox = m_link->Inbox();
    if (inbox.size() < kHeaderSize)
        return std::nullopt;

    // The session comes first because its requests may carry a check block that the general rule
    // does not count. These functions read the header, hence the wait for kHeaderSize bytes above.
    const size_t size = m_session            ? m_session->RequestSize(inbox)
                        : IsHandshake(inbox) ? HandshakeSize(AsText(inbox))
                                             : RequestSize(inbox);
    Request request{.connection = m_link->Info().id};
    // Judged by the announced size, before the bytes have come. The whole inbox goes into the
    // report and the link is closed, as there is no telling where a next request would begin.
    if (size > kMaxPacketSize) {
        request.bytes = std::exchange(inbox, {});
        m_state.Violation(request, "oversized request");
        m_link->Close();
        return std::nullopt;
    }
    if (inbox.size() < size)
        return std::nullopt;

    request.bytes.assign(inbox.begin(), inbox.begin() + size);
    inbox.erase(inbox.begin(), inbox.begin() + size);
    // Settled while the request is taken, because HandleRequests needs it to decide whether the
    // request may wait.
    request.session = m_session || (m_link->Info().role == Role::Unknown && Session::IsSetup(request));
    return request;
}

void Peer::Handle(const Request& request)
{
    // The order matters. A handshake is text and must be picked out before its bytes are read as a
    // command, and a login comes before m_login so that a client can log in again on the same
    // link.
    if (m_session) {
        m_session->Handle(request);
        if (!m_link->Usable())
            m_link->Inbox().clear(); // nothing follows a teardown
    } else if (request.session) {
        m_link->Info().role = Role::Session;
        m_session.emplace(m_state, m_link, request);
    } else if (IsHandshake(request.bytes)) {
        Relay(request);
    } else if (request.Command() == kProbe && request[9] == kVersionProbe) {
        m_link->Send(ProbeAnswer(m_state.options));
    } else if (request.Command() == kLogin) {
        LogIn(request);
    } else if (m_login) {
        m_login->Handle(request);
    } else if (request.Command() == kBind) {
        Bind(request);
    } else {
        Stray(request);
    }
}

// The client looks for "OK" in the text at the front of a packet.
void Peer::Relay(const Request& handshake)
{
    const std::string& id = m_state.options.relayId;
    // With no relayId set, any handshake is known. With "abc" the text must end in a tab and
    // "connectionId=abc&endType=CU".
    const bool known = id.empty() || AsText(handshake.bytes).ends_with("\tconnectionId=" + id + "&endType=CU");
    Bytes answer = Packet(kUnknownCommand);
    PutText(answer, 1, known ? "OK" : "NO");
    m_link->Send(answer);
}

void Peer::LogIn(const Request& request)
{
    if (Get16(request.bytes, 30) != kLoginMark || request[8] != kHasCredentials || !(request[2] & 1))
        return m_state.Violation(request, "malformed login");
    // Comes after the check of the form and before that of the credentials: a malformed login
    // leaves an earlier one in force, while a refused one ends it.
    m_login.reset();
    if (const std::optional<uint8_t> reason = RefusalOf(m_state.options, request))
        return m_link->Send(Packet(kLoginReply, {{8, 1}, {9, *reason}}));

    Connection& connection = m_link->Info();
    connection.role = Role::Main;
    // Counted up before use, so the first login gets 0x5A1B2C01 and the base itself is never given
    // out. Bind relies on this.
    connection.loginId = kLoginIdBase + static_cast<uint32_t>(++m_state.acceptedLogins);
    m_login.emplace(m_state, m_link, request);
    m_link->Send(LoginAnswer(m_state, connection.loginId));
}

void Peer::Bind(const Request& request)
{
    const uint32_t loginId = Get32(request.bytes, 8);
    // After three accepted logins, 0x5A1B2C01 to 0x5A1B2C03 pass. An id in that range whose login
    // is gone is no violation and is dropped below without an answer.
    if (loginId <= kLoginIdBase || loginId > kLoginIdBase + m_state.acceptedLogins)
        return m_state.Violation(request, "a bind to a login that never was");
    Login* login = m_findLogin(loginId);
    if (!login) // a sub-link may come back before its client has logged in again
        return;

    // Indexes count from 1 on the wire and from 0 here, so a 1 in the request means channel 0.
    const int index = static_cast<int>(Get16(request.bytes, 13)) - 1;
    const bool media = request[12] == kMediaLink && m_state.HasChannel(index);
    const bool service = request[12] == kServiceLink && index == login->Media().ServiceIndex();
    if (!media && !service)
        return m_state.Violation(request, "a bind with a wrong kind or index");

    Connection& connection = m_link->Info();
    connection.role = media ? Role::Media : Role::Service;
    connection.loginId = loginId;
    connection.channel = media ? index : -1;
    login->Media().Bind(index, m_link);
    // Media binds get no reply at all, and service binds get one only with both options on.
    if (service && m_state.options.extendedAbilities && m_state.options.acknowledgesServiceBind)
        m_link->Send(Packet(kBindReply));
}

// Nothing is obeyed without a login. A client whose link has just come back may still send requests, though.
void Peer::Stray(const Request& request)
{
    if (request.Command() == kKeepAlive || request.Command() == kLoginTwin)
        return;
    // A role without a login belongs to a bound sub-link, or to a main link whose later login was
    // refused.
    if (m_link->Info().role != Role::Unknown)
        m_state.Violation(request, "a request on a link that is not logged in");
    else if (m_state.acceptedLogins == 0)
        m_state.Violation(request, "a request before the login");
}

} // namespace sim
