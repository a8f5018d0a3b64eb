#include "KXNetSDK/device/StartLane.h"

void CStartLane::Queue(std::function<void()> start)
{
    {
        CKXGuard guard(m_lock);
        m_starts.push_back(std::move(start));
    }
    m_task.Start();
}

bool CStartLane::IsIdle() const
{
    CKXGuard guard(m_lock);
    return m_starts.empty() && !m_task.IsRunning();
}

// What a start holds goes outside the lock, as dropping the last hold on an adapter deletes it.
void CStartLane::End()
{
    std::deque<std::function<void()>> dropped;
    {
        CKXGuard guard(m_lock);
        dropped.swap(m_starts);
    }
    dropped.clear();
    m_task.Join();
}

void CStartLane::Run()
{
    for (;;) {
        std::function<void()> start;
        {
            CKXGuard guard(m_lock);
            if (m_starts.empty())
                return;
            start = std::move(m_starts.front());
            m_starts.pop_front();
        }
        start();
    }
}
