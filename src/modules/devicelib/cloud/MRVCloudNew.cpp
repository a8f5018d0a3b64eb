#include "devicelib/cloud/MRVCloudNew.h"

#include "kxbase/KXString.h"
#include "os/File.h"

#include <mutex>
#include <utility>

namespace GX_LIB {

namespace {

enum UstState { kUstNoQueries = 2, kUstReady = 3 };
constexpr int kServiceQuestions = 20;
constexpr int kServiceRestMs = 500;
constexpr int kQueriedService = 2849;

// Held while the library starts up or shuts down, which may wait for its callbacks.
os::Mutex g_lifeLock;
// Held throughout a callback. The library may still know a bridge that has stopped.
os::Mutex g_callbackLock;
std::set<void*> g_startedBridges;

template <class Work>
void WithBridge(void* user, Work work)
{
    std::lock_guard lock(g_callbackLock);
    if (g_startedBridges.contains(user))
        work(*static_cast<MRVCloudNew*>(user));
}

void Trace(const std::string& text)
{
    os::DebugOutput(text.c_str());
}

} // namespace

bool MRVCloudNew::Start(const std::string& host, uint16_t port, const char*, const char*)
{
    if (!m_library.Load())
        return false;
    const std::string certificates = os::ProgramFolder() + "certs" + os::kPathSeparator;

    std::lock_guard life(g_lifeLock);
    m_library.init();
    m_library.setConfig("NET", "ServerUrl", KX_Format("https://%s:%d", host.c_str(), port).c_str());
    m_library.setConfig("SYS", "CaPathName", (certificates + "ca.pem").c_str());
    m_library.setConfig("SYS", "CertPathName", (certificates + "client.pem").c_str());
    m_library.setConfig("SYS", "KeyPathName", (certificates + "client.key").c_str());
    std::lock_guard lock(g_callbackLock);
    g_startedBridges.insert(this);
    return true;
}

void MRVCloudNew::Stop()
{
    std::lock_guard life(g_lifeLock);
    {
        std::lock_guard lock(g_callbackLock);
        if (g_startedBridges.erase(this) == 0 || !g_startedBridges.empty())
            return;
    }
    m_library.stop();
    m_library.uninit();
}

int MRVCloudNew::SetConfig(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return -1;
    std::lock_guard lock(m_lock);
    m_settings[key] = value ? value : "";
    return 0;
}

int MRVCloudNew::Apply()
{
    std::unique_lock lock(m_lock);
    std::map<std::string, std::string> settings = m_settings;
    lock.unlock();
    if (settings["OEM"].empty() || settings["APPType"].empty())
        return -1;

    for (const CloudSetting& setting : kCloudSettings)
        m_library.setConfig(setting.section, setting.key, settings[setting.key].c_str());
    const int result = m_library.start();
    m_library.setSubStateCallback(&OnSubState, this);
    m_library.setInvalidIdCallback(&OnInvalidId, this);
    return result;
}

void MRVCloudNew::SetStateCallback(StateCallback callback)
{
    std::lock_guard lock(g_callbackLock);
    m_onState = std::move(callback);
}

void MRVCloudNew::SetInvalidCallback(InvalidCallback callback)
{
    std::lock_guard lock(g_callbackLock);
    m_onInvalidId = std::move(callback);
}

void MRVCloudNew::OnSubState(int state, void* user)
{
    if (state != kUstReady)
        return;
    Trace(KX_Format("-------------> subcb = 3, processid = %d\n", os::CurrentProcessId()));
    // Called without the lock, in case the library waits for another of its callbacks.
    decltype(MrvLibrary::setQueryServerCallback) queryServer = nullptr;
    WithBridge(user, [&](MRVCloudNew& bridge) { queryServer = bridge.m_library.setQueryServerCallback; });
    if (queryServer)
        queryServer(kQueriedService, 0, &OnServiceAddress, user);
}

void MRVCloudNew::OnServiceAddress(intptr_t first, intptr_t second, void* user)
{
    Trace(KX_Format("-------------> serviceAddressCb userdata = %p, processid = %d\n", user, os::CurrentProcessId()));
    WithBridge(user, [&](MRVCloudNew& bridge) {
        Trace(KX_Format("-------------> CallbackQueryServer = 2, processid = %d\n", os::CurrentProcessId()));
        if (bridge.m_onState)
            bridge.m_onState(first, second);
    });
}

void MRVCloudNew::OnInvalidId(intptr_t value, void* user)
{
    WithBridge(user, [value](MRVCloudNew& bridge) {
        if (bridge.m_onInvalidId)
            bridge.m_onInvalidId(value);
    });
}

int MRVCloudNew::GetServiceState()
{
    const int state = m_library.getUstState();
    if (state == kUstReady)
        m_serviceState = kServiceReady;
    else
        Trace(KX_Format("--------------->getuststate = %d, processid = %d\n", state, os::CurrentProcessId()));

    // The service forgets its subscriptions while it is away.
    std::lock_guard lock(m_lock);
    if (std::exchange(m_lastUstState, state) != state)
        m_mustResubscribe = state == kUstReady;
    return m_serviceState;
}

int MRVCloudNew::Subscribe(std::span<const std::string> cloudIds)
{
    std::lock_guard lock(m_lock);
    std::string request;
    for (const std::string& cloudId : cloudIds)
        if (m_subscribed.insert(cloudId).second)
            request += cloudId + ',';
    if (std::exchange(m_mustResubscribe, false)) {
        request.clear();
        for (const std::string& cloudId : m_subscribed)
            request += cloudId + ',';
    }
    if (request.empty())
        return 0;
    return m_lastUstState == kUstReady ? m_library.subscribe(request.c_str()) : -1;
}

void MRVCloudNew::AwaitService(const std::function<bool()>& isReady)
{
    for (int question = 0; question < kServiceQuestions; ++question)
        if (isReady() || m_interrupted.Wait(kServiceRestMs))
            return;
}

int MRVCloudNew::SubscribeIds(std::span<const std::string> cloudIds)
{
    AwaitService([this] { return m_library.getUstState() == kUstReady; });
    return Subscribe(cloudIds);
}

int MRVCloudNew::QueryIdState(const std::string& cloudId)
{
    Subscribe({&cloudId, 1});
    return m_library.getUstState() == kUstReady ? m_library.getIdState(cloudId.c_str()) : 0;
}

bool MRVCloudNew::CheckId(const std::string& cloudId)
{
    AwaitService([this] { return GetServiceState() == kServiceReady; });
    if (Subscribe({&cloudId, 1}) < 0 || m_library.getUstState() == kUstNoQueries)
        return false;
    const int online = m_library.getIdState(cloudId.c_str());
    Trace(KX_Format("----------> cloudid = %s, online = %d\n", cloudId.c_str(), online));
    return online > 0;
}

// This library counts channels from 0.
int MRVCloudNew::AddPort(CloudPortRequest& request)
{
    if (!CheckId(request.cloudId))
        return -1;
    CloudPortWord port = request.port;
    const int result = m_library.addPort(request.cloudId.c_str(), request.channel - 1, &port, request.timeoutMs);
    request.port = uint16_t(port);
    return result;
}

int MRVCloudNew::AddPortEx(const CloudPortRequest& request)
{
    CloudPortWord port = request.port;
    return m_library.addPort(request.cloudId.c_str(), request.channel, &port, request.timeoutMs);
}

} // namespace GX_LIB
