#include "KXCore/player/MRVSerialCalls.h"

void MRVSerialCalls::Run(std::function<void()> call)
{
    {
        CKXGuard guard(m_lock);
        m_waiting.push_back(std::move(call));
        if (m_isRunning)
            return;
        m_isRunning = true;
    }
    for (std::function<void()> next; TakeNext(next);)
        next();
}

bool MRVSerialCalls::TakeNext(std::function<void()>& call)
{
    CKXGuard guard(m_lock);
    if (m_waiting.empty()) {
        m_isRunning = false;
        return false;
    }
    call = std::move(m_waiting.front());
    m_waiting.pop_front();
    return true;
}
