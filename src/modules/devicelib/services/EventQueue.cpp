#include "devicelib/services/EventQueue.h"

namespace GX_LIB {

bool CEventQueue::Start()
{
    return m_thread.Create([this] { EventThreadProc(); });
}

void CEventQueue::Stop()
{
    m_thread.Terminate();
    std::lock_guard lock(m_lock);
    m_states.clear();
    m_messages.clear();
}

void CEventQueue::SetDisconnectCallback(SdkDisconnectCallback callback, void* user)
{
    std::lock_guard lock(m_lock);
    m_onDisconnect = {callback, user};
}

void CEventQueue::SetReconnectCallback(SdkReconnectCallback callback, void* user)
{
    std::lock_guard lock(m_lock);
    m_onReconnect = {callback, user};
}

void CEventQueue::SetMessageCallback(SdkMessageCallback callback, void* user)
{
    std::lock_guard lock(m_lock);
    m_onMessage = {callback, user};
}

bool CEventQueue::HasReconnectCallback() const
{
    std::lock_guard lock(m_lock);
    return m_onReconnect.function != nullptr;
}

// The state is read now: by the time of a late delivery a loss could look like a return.
void CEventQueue::QueueState(CDvrDevice& device)
{
    std::lock_guard lock(m_lock);
    m_states.push_back({&device, device.IsOnline()});
    m_thread.Wake();
}

void CEventQueue::QueueMessage(DvrAlarmMessage message)
{
    std::lock_guard lock(m_lock);
    m_messages.push_back(std::move(message));
    m_thread.Wake();
}

void CEventQueue::DropDevice(const CDvrDevice& device)
{
    const auto isOfDevice = [&device](const auto& entry) { return entry.device == &device; };
    std::lock_guard lock(m_lock);
    std::erase_if(m_states, isOfDevice);
    std::erase_if(m_messages, isOfDevice);
    m_toldOnline.erase(&device);
}

void CEventQueue::EventThreadProc()
{
    while (!m_thread.IsStopping())
        if (!DeliverState() && !DeliverMessage())
            m_thread.Rest(os::kInfinite);
}

bool CEventQueue::DeliverState()
{
    std::unique_lock lock(m_lock);
    if (m_states.empty())
        return false;
    const StateChange change = m_states.front();
    m_states.pop_front();
    const auto callback = change.isOnline ? m_onReconnect : m_onDisconnect;
    lock.unlock();

    const KXPtr<CDvrDevice> device = m_devices.Find(change.device);
    if (!device || !IsNews(change))
        return true;
    if (callback.function)
        callback.function(change.device, device->Host().c_str(), device->Port(), callback.user);
    return true;
}

bool CEventQueue::IsNews(const StateChange& change)
{
    std::lock_guard lock(m_lock);
    const auto [told, isFirst] = m_toldOnline.try_emplace(change.device, true);
    return told->second != change.isOnline && (told->second = change.isOnline, true);
}

bool CEventQueue::DeliverMessage()
{
    std::unique_lock lock(m_lock);
    if (m_messages.empty())
        return false;
    const DvrAlarmMessage message = std::move(m_messages.back());
    m_messages.pop_back();
    const auto callback = m_onMessage;
    lock.unlock();

    if (message.device && callback.function)
        callback.function(message.type, message.device, message.data.data(), int(message.data.size()),
                          message.address.c_str(), message.port, callback.user);
    return true;
}

} // namespace GX_LIB
