#include "devicelib/net/TPObject.h"

#include <mutex>

namespace GX_LIB {

void ITPObject::ApplyBufferSizes(const os::Socket& socket) const
{
    if (m_receiveBufferSize > 0)
        socket.SetReceiveBufferSize(m_receiveBufferSize);
    if (m_sendBufferSize > 0)
        socket.SetSendBufferSize(m_sendBufferSize);
}

SendResult CSendQueue::Push(Item item)
{
    constexpr size_t kLimit = 1000;
    if (!item.buffer)
        return kSendFailed;
    std::lock_guard lock(m_lock);
    if (m_items.size() > kLimit)
        return kSendQueueFull;
    m_items.push_back(std::move(item));
    return kSendQueued;
}

std::optional<CSendQueue::Item> CSendQueue::Pop()
{
    std::lock_guard lock(m_lock);
    if (m_items.empty())
        return std::nullopt;
    Item item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

bool CSendQueue::IsEmpty() const
{
    std::lock_guard lock(m_lock);
    return m_items.empty();
}

void CSendQueue::Clear()
{
    std::lock_guard lock(m_lock);
    m_items.clear();
}

} // namespace GX_LIB
