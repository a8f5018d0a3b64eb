#include "simdevice/Device.h"

#include "simdevice/Server.h"
#include "simdevice/media/Frames.h"
#include "simdevice/protocol/Archive.h"
#include "simdevice/protocol/Identity.h"
#include "simdevice/protocol/Packets.h"

#include <algorithm>

namespace sim {
namespace {

// Sends to each link that the test accepts, and counts them.
int SendWhere(Server& server, const Bytes& bytes, const std::function<bool(Peer&)>& accepts)
{
    const auto lock = server.Lock();
    int count = 0;
    for (Peer& peer : server.Peers()) {
        if (peer.GetLink().Usable() && accepts(peer)) {
            peer.GetLink().Send(bytes);
            ++count;
        }
    }
    return count;
}

std::vector<Request> Select(Server& server, bool session, uint8_t command)
{
    const auto lock = server.Lock();
    const std::vector<Request>& all = server.GetState().requests;
    std::vector<Request> selected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(selected),
                 [&](const Request& request) { return request.session == session && request.Command() == command; });
    return selected;
}

template <typename Value>
Value Read(Server& server, Value State::*member)
{
    const auto lock = server.Lock();
    return server.GetState().*member;
}

} // namespace

Device::Device(Options options) : m_server(std::make_unique<Server>(std::move(options))) {}

Device::~Device() = default;

uint16_t Device::Port() const
{
    const auto lock = m_server->Lock();
    return m_server->GetListener().Port();
}

std::string Device::Url(const std::string& path) const
{
    const auto lock = m_server->Lock();
    const Options& options = m_server->GetState().options;
    return "zuta://" + options.user + ":" + options.password + "@127.0.0.1:" + std::to_string(Port()) + path;
}

std::string Device::Descriptor(size_t recording) const
{
    const auto lock = m_server->Lock();
    return Describe(m_server->GetState().options, recording);
}

void Device::Change(const std::function<void(Options&)>& change)
{
    const auto lock = m_server->Lock();
    change(m_server->GetState().options);
}

void Device::Stop()
{
    const auto lock = m_server->Lock();
    m_server->GetListener().Stop();
    for (Peer& peer : m_server->Peers())
        peer.GetLink().Close();
}

void Device::Start()
{
    const auto lock = m_server->Lock();
    m_server->GetListener().Start();
}

void Device::Stall(bool stalled)
{
    const auto lock = m_server->Lock();
    m_server->Stall(stalled);
}

void Device::HoldMedia(bool held)
{
    const auto lock = m_server->Lock();
    m_server->HoldMedia(held);
}

void Device::CutLinks(std::optional<Role> role, Cut cut)
{
    const auto lock = m_server->Lock();
    const std::vector<Login*> logins = m_server->Logins();
    for (Peer& peer : m_server->Peers()) {
        Link& link = peer.GetLink();
        if (role && link.Info().role != *role)
            continue;
        for (Login* login : logins)
            if (cut == Cut::InsidePacket)
                login->Media().Tear(link);
        if (Session* session = peer.GetSession())
            session->Tear();
        link.CloseWhenSent();
        link.Flush(0);
    }
}

void Device::Intercept(Interceptor interceptor)
{
    const auto lock = m_server->Lock();
    m_server->Intercept(std::move(interceptor));
}

int Device::Send(int connection, const Bytes& bytes)
{
    return SendWhere(*m_server, bytes, [&](Peer& peer) { return peer.GetLink().Info().id == connection; });
}

int Device::SendToAll(Role role, const Bytes& bytes)
{
    return SendWhere(*m_server, bytes, [&](Peer& peer) { return peer.GetLink().Info().role == role; });
}

int Device::SendAlarm(uint8_t code, const Bytes& body, uint8_t subCode)
{
    constexpr int kUnasked = 2;
    return SendWhere(*m_server, Packet(kAlarm, {{8, kUnasked}, {12, code}, {13, subCode}}, body),
                     [](Peer& peer) { return peer.GetLogin() && peer.GetLogin()->ListensToAlarms(); });
}

int Device::SendSmart(int channel, const SmartPacket& packet)
{
    return SendInLive(channel, kSmartStream, WriteSmart(packet, NowMs()));
}

int Device::SendInLive(int channel, int stream, const Bytes& bytes)
{
    const auto lock = m_server->Lock();
    int count = 0;
    for (Login* login : m_server->Logins())
        count += login->Media().SendInLive(channel, stream, bytes);
    for (Session* session : m_server->Sessions())
        count += session->SendInLive(channel, stream, bytes);
    return count;
}

int Device::EndTalks(bool closesLink)
{
    const auto lock = m_server->Lock();
    int count = 0;
    for (Login* login : m_server->Logins())
        count += login->EndTalk(closesLink);
    return count;
}

bool Device::RegisterAt(uint16_t port)
{
    Socket socket = ConnectToLoopback(port);
    if (!socket)
        return false;
    const auto lock = m_server->Lock();
    m_server->Add(std::move(socket), false).Send(Announcement(m_server->GetState().options));
    return true;
}

std::vector<Request> Device::Requests() const
{
    return Read(*m_server, &State::requests);
}

std::vector<Request> Device::Requests(uint8_t command) const
{
    return Select(*m_server, false, command);
}

std::vector<Request> Device::SessionRequests(uint8_t command) const
{
    return Select(*m_server, true, command);
}

std::vector<Connection> Device::Connections() const
{
    const auto lock = m_server->Lock();
    return m_server->Connections();
}

size_t Device::OpenConnections(std::optional<Role> role) const
{
    const std::vector<Connection> all = Connections();
    return std::count_if(all.begin(), all.end(),
                         [&](const Connection& each) { return each.open && (!role || each.role == *role); });
}

size_t Device::AcceptedLogins() const
{
    return Read(*m_server, &State::acceptedLogins);
}

size_t Device::LiveStreams() const
{
    const auto lock = m_server->Lock();
    size_t count = 0;
    for (Login* login : m_server->Logins())
        count += login->Media().CountLive([](int, int stream) { return stream != kSmartStream; });
    for (const Session* session : m_server->Sessions())
        count += session->IsLive();
    return count;
}

size_t Device::SmartSubscribers(int channel) const
{
    const auto lock = m_server->Lock();
    size_t count = 0;
    for (Login* login : m_server->Logins())
        count += login->Media().CountLive([&](int at, int stream) { return at == channel && stream == kSmartStream; });
    return count;
}

std::vector<Bytes> Device::TalkPackets() const
{
    return Read(*m_server, &State::talkPackets);
}

std::vector<Upload> Device::Uploads() const
{
    return Read(*m_server, &State::uploads);
}

std::vector<std::string> Device::Violations() const
{
    return Read(*m_server, &State::violations);
}

} // namespace sim
