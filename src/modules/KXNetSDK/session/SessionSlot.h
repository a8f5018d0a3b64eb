#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXPtr.h"

// Holds an object's session, if it has one. A subscriber may reach the session from within an event while another
// thread, under the object's own lock, waits for that event to end; so this has a lock that is never held for long.
template <class Session>
class CSessionSlot {
public:
    KXPtr<Session> Get() const
    {
        CKXGuard guard(m_lock);
        return m_session;
    }

    // Stops the one that it held. No event of that comes afterwards.
    void Replace(KXPtr<Session> session)
    {
        {
            CKXGuard guard(m_lock);
            std::swap(m_session, session);
        }
        if (session)
            session->Stop();
    }

    void Close() { Replace(nullptr); }

private:
    mutable CKXMutex m_lock;
    KXPtr<Session> m_session;
};
