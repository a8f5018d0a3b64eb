#include "kxbase/KXQueue.h"

int CKXQueue::Put(CKXMessageT message)
{
    CKXGuard guard(m_mutex);
    if (m_maxLength != 0 && m_messages.size() >= m_maxLength)
        return kFull;
    try {
        m_messages.push_back(std::move(message));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    m_arrived.NotifyAll();
    return kOk;
}

int CKXQueue::Get(CKXMessageT& message, int milliseconds)
{
    // Declared before the guard: the last message's payload is released outside the lock.
    const std::shared_ptr<void> earlierPayload = std::move(message.payload);
    CKXGuard guard(m_mutex);
    if (!m_arrived.Wait(m_mutex, milliseconds, [this] { return !m_messages.empty(); }))
        return kTimeout;
    message = std::move(m_messages.front());
    m_messages.pop_front();
    return kOk;
}
