// The library's view of events and threads.
#pragma once

#include "os/Event.h"
#include "os/Thread.h"

#include <atomic>

namespace GX_LIB {

// Stays set until it is reset.
class COSEvent : public os::Event {
public:
    COSEvent() : os::Event(false) {}
};

// A thread that rests between passes and is asked to end, never killed.
class COSThread {
public:
    ~COSThread() { Terminate(); }

    bool Create(std::function<void()> body);
    // Asks the body to end and waits for it.
    void Terminate();
    // Cuts the current or the next rest short.
    void Wake() { m_wake.Set(); }

    // For the body. Rest is false once it has to end.
    bool Rest(int milliseconds);
    bool IsStopping() const { return m_isStopping; }

private:
    os::Event m_wake{true};
    std::atomic<bool> m_isStopping = false;
    os::Thread m_thread;
};

} // namespace GX_LIB
