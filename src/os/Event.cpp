#include "os/Event.h"

#include <mutex>

namespace os {

void Event::Set()
{
    std::lock_guard lock(m_mutex);
    m_signalled = true;
    m_changed.NotifyAll();
}

void Event::Reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool Event::Wait(int milliseconds)
{
    std::lock_guard lock(m_mutex);
    if (!m_changed.Wait(m_mutex, milliseconds, [this] { return m_signalled; }))
        return false;
    if (m_autoReset)
        m_signalled = false;
    return true;
}

} // namespace os
