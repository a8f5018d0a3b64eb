#include "kxbase/KXInterface.h"

int IKXRef::Release()
{
    const int count = DropRef();
    if (count != 0)
        return count;
    // Stopping may take and drop references of its own, which must not come down to 0 a second time; and a sender's
    // thread that tries to hold the object now must get nothing, as the stop waits for that thread.
    m_refCount = kDestroying;
    FinalRelease();
    return 0;
}

IKXState& IKXState::operator=(const IKXState& other)
{
    m_flags = other.m_flags.load();
    m_value = other.m_value.load();
    return *this;
}
