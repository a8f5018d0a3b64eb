// Many threads on one object at once, for the faults that only a crowd shows.
#pragma once

#include "kxbase/KXCallback.h"
#include "kxbase/KXPtr.h"
#include "kxbase/KXSignal.h"
#include "support/Wait.h"

#include <atomic>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace test {

// Ends the test program with a failure when its scope lasts longer than the limit: a deadlock would otherwise hang
// the run without a word.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit = kPatience);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_hasEnded = false;
    std::thread m_thread;
};

// How long a crowd runs: the default, for a short run in CI, unless TALMORA_CROWD_SECONDS says otherwise.
std::chrono::milliseconds CrowdTime(std::chrono::milliseconds byDefault);

// Runs each action on a thread of its own, all let go at the same moment, and returns when all have returned.
void Together(const std::vector<std::function<void()>>& actions);

// A subscriber that does to its sender in its first call what a callback may do, and leaves in it: so it is called
// exactly once. A joiner that it subscribes acts in turn.
template <class Sender>
struct Actor {
    enum class Act { Leave, Join, Release, Count };

    void Join() { sender->Connect(this, KXCallback<&Actor::OnEvent>); }
    void Leave() { sender->Disconnect(this, KXCallback<&Actor::OnEvent>); }
    // Once the round is over.
    void LeaveIfJoined()
    {
        if (sender)
            Leave();
        sender.Reset();
    }

    void OnEvent(void*, KXEvent, void*, intptr_t)
    {
        if ((actsHere && !actsHere()) || calls++ != 0)
            return;
        while (holdUntil && !*holdUntil)
            std::this_thread::yield();
        if (act == Act::Join && joiner) {
            joiner->sender = sender;
            joiner->Join();
        }
        Leave();
        // Perhaps the last reference.
        if (act == Act::Release)
            sender.Reset();
        hasActed = true;
    }

    KXPtr<Sender> sender;
    Act act = Act::Leave;
    Actor* joiner = nullptr;
    // The first call waits for it, so that the sender has more to emit when it acts.
    const std::atomic<bool>* holdUntil = nullptr;
    // Where its calls count: a sender may emit on several threads.
    std::function<bool()> actsHere;
    std::atomic<int> calls = 0;
    std::atomic<bool> hasActed = false;
};

} // namespace test
