#include "KXRtsp/SocketWatcher.h"

#include <utility>

bool SocketWatcher::MayBeReadable(os::SocketHandle socket)
{
    const CKXGuard guard(m_lock);
    if (m_asked.Contains(socket)) {
        m_readable = m_watched = std::exchange(m_asked, {});
        // It fails when one of the sockets has been closed meanwhile.
        if (os::Select(&m_readable, nullptr, nullptr, 0) < 0)
            m_watched.Clear();
    }
    m_asked.Add(socket);
    return m_readable.Contains(socket) || !m_watched.Contains(socket);
}
