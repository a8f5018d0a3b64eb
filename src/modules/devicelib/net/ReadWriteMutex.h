#pragma once

#include "os/Mutex.h"

#include <vector>

namespace GX_LIB {

// Many readers or one writer. A holder may lock again in either mode, but a reader gets to write only once it is the
// sole reader. A waiting writer keeps new readers out, so that a busy reader cannot starve it.
class CReadWriteMutex {
public:
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    os::Mutex m_mutex;
    os::Condition m_changed;
    std::vector<os::ThreadId> m_readers; // once for each hold
    os::ThreadId m_writer = os::kNoThread;
    int m_writeDepth = 0;
    int m_waitingWriters = 0;
};

class CReadWriteMutexLock {
public:
    enum Mode { kRead, kWrite };

    CReadWriteMutexLock(CReadWriteMutex& mutex, Mode mode);
    ~CReadWriteMutexLock();
    CReadWriteMutexLock(const CReadWriteMutexLock&) = delete;
    CReadWriteMutexLock& operator=(const CReadWriteMutexLock&) = delete;

private:
    CReadWriteMutex& m_mutex;
    const Mode m_mode;
};

} // namespace GX_LIB
