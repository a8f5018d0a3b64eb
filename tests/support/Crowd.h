// Many threads on one object at once, for the faults that only a crowd shows.
#pragma once

#include "kxbase/KXCallback.h"
#include "kxbase/KXPtr.h"
#include "kxbase/KXSignal.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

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

// Where a sender is subscribed to: the sender itself, or the signal of one that has no Connect of its own.
template <class Sender>
decltype(auto) SubscriptionsOf(Sender& sender)
{
    if constexpr (requires { sender.Connect(nullptr, KXSignalCallback{}); })
        return (sender);
    else
        return (sender.Signal());
}

// A subscriber that does to its sender in its first call what a callback may do, and leaves in it: so it is called
// exactly once. A joiner that it subscribes acts in turn.
template <class Sender>
struct Actor {
    enum class Act { Leave, Join, Release, Count };

    void Join() { SubscriptionsOf(*sender).Connect(this, KXCallback<&Actor::OnEvent>); }
    void Leave() { SubscriptionsOf(*sender).Disconnect(this, KXCallback<&Actor::OnEvent>); }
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
        if (inCall)
            inCall(*sender);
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
    // What else it does to its sender in its first call, before it acts.
    std::function<void(Sender& sender)> inCall;
    std::atomic<int> calls = 0;
    std::atomic<bool> hasActed = false;
};

// Rounds in which the actor, a subscriber of a new sender each round, takes its turn to leave, to subscribe another, or
// to release the sender in its first call, while others join and leave on a thread of their own. In each round the
// test's reference and the others' go at the same moment, and the actor's first call waits until both have gone, so
// that its release is the last. Then the actor has been called exactly once, and the one it subscribed at most once.
//     test::Crowd<IKXAudioCodec>{.make = ..., .start = [&](IKXAudioCodec& codec, int) { Feed(codec); }}.Run();
template <class Sender>
struct Crowd {
    using Listener = Actor<Sender>;

    void Run() const;

    int rounds = 60;
    // A new sender for the round.
    std::function<KXPtr<Sender>(int round)> make;
    // Makes it emit, once the actor has subscribed.
    std::function<void(Sender& sender, int round)> start = {};
    // On a thread of its own beside the others, holding a reference until it returns, which the actor waits for: so
    // it must not wait for the sender once the actor has been called.
    std::function<void(Sender& sender, const Listener& actor)> feed = {};
    // On a thread of its own until the actor has acted, holding no reference: what makes a sender emit from outside,
    // or calls in which the actor acts on this very thread.
    std::function<void(Sender* sender, const std::atomic<bool>& hasActed)> drive = {};
    // Where the actor's calls count, for a sender that emits on several threads.
    std::function<bool()> actsHere = {};
    // What else the actor does to its sender in its first call of the round, before it acts.
    std::function<void(Sender& sender, int round)> inCall = {};
    // After each round.
    std::function<void(int round)> check = {};
};

// The threads of the process are back to `before` or fewer, as each that its owner released on itself ends.
[[nodiscard]] bool ThreadsEndTo(int before);

template <class Sender>
void Crowd<Sender>::Run() const
{
    const Watchdog watchdog;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<bool> isHeld = false;
        std::atomic<int> holders = feed ? 3 : 2;
        // Only the last one sets it: a store of each would let an earlier one's false come last.
        const auto letGo = [&] {
            if (--holders == 0)
                isHeld = true;
        };
        Listener joiner;
        Listener actor{.act = typename Listener::Act(round % int(Listener::Act::Count)),
                       .joiner = &joiner,
                       .holdUntil = &isHeld,
                       .actsHere = actsHere};
        if (inCall)
            actor.inCall = [&, round](Sender& each) { inCall(each, round); };
        KXPtr<Sender> sender = make(round);
        ASSERT_TRUE(sender) << "round " << round;
        KXPtr<Sender> forOthers = sender;
        KXPtr<Sender> forFeeder = feed ? sender : nullptr;
        Sender* const driven = sender.Get();
        actor.sender = sender;
        actor.Join();
        if (start)
            start(*sender, round);

        std::vector<std::function<void()>> threads = {[&] {
                                                          sender.Reset();
                                                          letGo();
                                                      },
                                                      [&] {
                                                          for (int turn = 0; turn < 10; ++turn) {
                                                              Listener other{.sender = forOthers};
                                                              other.Join();
                                                              other.Leave();
                                                          }
                                                          forOthers.Reset();
                                                          letGo();
                                                      }};
        if (feed) {
            threads.push_back([&] {
                feed(*forFeeder, actor);
                forFeeder.Reset();
                letGo();
            });
        }
        if (drive)
            threads.push_back([&] { drive(driven, actor.hasActed); });
        Together(threads);
        ASSERT_TRUE(WaitFor([&] { return actor.hasActed.load(); })) << "round " << round;
        joiner.LeaveIfJoined();
        actor.LeaveIfJoined();
        ASSERT_EQ(actor.calls, 1) << "round " << round;
        ASSERT_LE(joiner.calls, 1) << "round " << round;
        if (check)
            check(round);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace test
