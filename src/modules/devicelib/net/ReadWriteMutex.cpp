#include "devicelib/net/ReadWriteMutex.h"

#include <algorithm>
#include <mutex>

namespace GX_LIB {

void CReadWriteMutex::ReadLock()
{
    const os::ThreadId self = os::CurrentThreadId();
    std::lock_guard lock(m_mutex);
    if (m_writer != self && std::count(m_readers.begin(), m_readers.end(), self) == 0)
        m_changed.Wait(m_mutex, os::kInfinite, [this] { return m_writeDepth == 0 && m_waitingWriters == 0; });
    m_readers.push_back(self);
}

void CReadWriteMutex::ReadUnlock()
{
    std::lock_guard lock(m_mutex);
    const auto hold = std::find(m_readers.begin(), m_readers.end(), os::CurrentThreadId());
    if (hold != m_readers.end())
        m_readers.erase(hold);
    if (m_waitingWriters > 0)
        m_changed.NotifyAll();
}

void CReadWriteMutex::WriteLock()
{
    const os::ThreadId self = os::CurrentThreadId();
    std::lock_guard lock(m_mutex);
    ++m_waitingWriters;
    m_changed.Wait(m_mutex, os::kInfinite, [&] {
        const bool readsAlone = size_t(std::count(m_readers.begin(), m_readers.end(), self)) == m_readers.size();
        return m_writer == self || (m_writeDepth == 0 && readsAlone);
    });
    --m_waitingWriters;
    m_writer = self;
    ++m_writeDepth;
}

void CReadWriteMutex::WriteUnlock()
{
    std::lock_guard lock(m_mutex);
    if (--m_writeDepth == 0) {
        m_writer = os::kNoThread;
        m_changed.NotifyAll();
    }
}

CReadWriteMutexLock::CReadWriteMutexLock(CReadWriteMutex& mutex, Mode mode) : m_mutex(mutex), m_mode(mode)
{
    m_mode == kWrite ? m_mutex.WriteLock() : m_mutex.ReadLock();
}

CReadWriteMutexLock::~CReadWriteMutexLock()
{
    m_mode == kWrite ? m_mutex.WriteUnlock() : m_mutex.ReadUnlock();
}

} // namespace GX_LIB
