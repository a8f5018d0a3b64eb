#include "devicelib/cloud/P2P.h"

#include "os/Socket.h"

#include <mutex>
#include <utility>

namespace GX_LIB {

namespace {

constexpr size_t kLongestHost = 255;
constexpr int kStateRequests = 10;
constexpr int kStateRequestWaitMs = 5000;
constexpr int kStateRequestRestMs = 1000;
constexpr int kDefaultPortWaitMs = 20'000;

std::atomic<bool> g_hasFixedServer = false;

} // namespace

void CP2P::UseFixedServer()
{
    g_hasFixedServer = true;
}

bool CP2P::Start(const std::string& host, uint16_t port, const char* user, const char* password)
{
    if (host.size() > kLongestHost || !m_library.Load())
        return false;
    const auto address = g_hasFixedServer ? os::SocketAddress::Resolve(host) : std::nullopt;
    if (address)
        m_library.setConnectSpecServer(1);
    m_server = m_library.createServer((address ? address->Host() : host).c_str(), port, user, password, 0);
    return m_server != nullptr;
}

void CP2P::Stop()
{
    if (m_server)
        m_library.destroyServer(std::exchange(m_server, nullptr));
}

int CP2P::SubscribeIds(std::span<const std::string> cloudIds)
{
    if (cloudIds.empty())
        return -1;
    std::lock_guard lock(m_lock);
    for (const std::string& cloudId : cloudIds)
        Announce(cloudId);
    RequestStates();
    return 0;
}

int CP2P::QueryIdState(const std::string& cloudId)
{
    std::lock_guard lock(m_lock);
    if (Announce(cloudId))
        RequestStates();
    int state = 0;
    return m_library.getState(m_server, cloudId.c_str(), &state) > 0 ? state : 0;
}

int CP2P::AddPort(CloudPortRequest& request)
{
    if (!CheckId(request.cloudId))
        return -1;
    CloudPortWord port = request.port;
    const int result = m_library.addPort(m_server, request.cloudId.c_str(), request.channel, &port,
                                         request.timeoutMs != 0 ? request.timeoutMs : kDefaultPortWaitMs);
    request.port = uint16_t(port);
    return result;
}

bool CP2P::Announce(const std::string& cloudId)
{
    const bool isNew = m_announced.insert(cloudId).second;
    if (isNew)
        m_library.addDevice(m_server, cloudId.c_str());
    return isNew;
}

void CP2P::RequestStates()
{
    for (int request = 0; request < kStateRequests; ++request)
        if (m_library.requestStates(m_server, &m_query, kStateRequestWaitMs) > 0 ||
            m_interrupted.Wait(kStateRequestRestMs))
            return;
}

} // namespace GX_LIB
