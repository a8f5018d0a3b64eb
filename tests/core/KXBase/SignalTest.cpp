#include "Gate.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXUrl.h"
#include "support/Crowd.h"

namespace {

struct Listener {
    std::function<void(KXEvent)> action = [](KXEvent) {};
    int calls = 0;

    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        ++calls;
        action(code);
    }
};

constexpr KXSignalCallback kOnEvent = KXCallback<&Listener::OnEvent>;

TEST(Signal, HoldsEachPairOnce)
{
    IKXSignal signal;
    Listener listener;
    EXPECT_EQ(signal.Connect(nullptr, kOnEvent), kBadArgument);
    EXPECT_EQ(signal.Connect(&listener, kOnEvent), kOk);
    EXPECT_EQ(signal.Connect(&listener, kOnEvent), kOk);
    EXPECT_EQ(signal.Emit(nullptr, KXEvent::Draw), 1);
    EXPECT_EQ(signal.Disconnect(&listener, kOnEvent), kOk);
    EXPECT_EQ(signal.Disconnect(&listener, kOnEvent), kFailed);
    EXPECT_EQ(signal.Emit(nullptr, KXEvent::Draw), 0);
}

TEST(Signal, ACallbackMayChangeTheSubscribers)
{
    IKXSignal signal;
    Listener first, removed, kept, added;
    first.action = [&](KXEvent) {
        signal.Connect(&added, kOnEvent);
        signal.Disconnect(&first, kOnEvent);
        signal.Disconnect(&removed, kOnEvent);
    };
    for (Listener* listener : {&first, &removed, &kept})
        signal.Connect(listener, kOnEvent);
    EXPECT_EQ(signal.Emit(nullptr, KXEvent::Draw), 3);
    EXPECT_EQ(signal.Emit(nullptr, KXEvent::Draw), 2);
    EXPECT_EQ((std::vector{first.calls, removed.calls, kept.calls, added.calls}), (std::vector{1, 0, 2, 2}));
}

TEST(Signal, ACallbackMayDestroyTheSignal)
{
    auto signal = std::make_unique<IKXSignal>();
    Listener first, second;
    first.action = [&](KXEvent) { signal.reset(); };
    signal->Connect(&first, kOnEvent);
    signal->Connect(&second, kOnEvent);
    EXPECT_EQ(signal->Emit(nullptr, KXEvent::Draw), 1);
}

TEST(Signal, DisconnectWaitsForTheOutermostCall)
{
    enum class Before { Nothing, NestedEmit, RemovingItself };
    for (Before before : {Before::Nothing, Before::NestedEmit, Before::RemovingItself}) {
        IKXSignal signal;
        Gate gate;
        Listener listener;
        listener.action = [&](KXEvent code) {
            if (code != KXEvent::Draw)
                return;
            if (before == Before::NestedEmit)
                signal.Emit(nullptr, KXEvent::Progress);
            if (before == Before::RemovingItself)
                signal.Disconnect(&listener, kOnEvent);
            gate.Pass();
        };
        signal.Connect(&listener, kOnEvent);
        os::Thread emitter;
        emitter.Start([&] { signal.Emit(nullptr, KXEvent::Draw); });
        gate.ExpectToHoldUp([&] { signal.Disconnect(&listener, kOnEvent); });
    }
}

TEST(Signal, EmissionsOfTwoThreadsNeverOverlap)
{
    IKXSignal signal;
    Gate gate;
    Listener listener;
    listener.action = [&](KXEvent code) {
        if (code == KXEvent::Draw)
            gate.Pass();
    };
    signal.Connect(&listener, kOnEvent);
    os::Thread emitter;
    emitter.Start([&] { signal.Emit(nullptr, KXEvent::Draw); });
    gate.ExpectToHoldUp([&] { signal.Emit(nullptr, KXEvent::Progress); });
}

// Two threads emit while callbacks leave and join, and other threads come and go: a steady subscriber hears every
// emission once.
TEST(Signal, ACallbackMayLeaveOrJoinWhileOthersComeAndGo)
{
    struct Sender : IKXRef {
        int Connect(void* user, KXSignalCallback callback) { return signal.Connect(user, callback); }
        int Disconnect(void* user, KXSignalCallback callback) { return signal.Disconnect(user, callback); }
        IKXSignal signal;
    };
    using Actor = test::Actor<Sender>;
    constexpr int kRounds = 200;
    constexpr int kEmissions = 50;
    const test::Watchdog watchdog;
    for (int round = 0; round < kRounds; ++round) {
        const KXPtr<Sender> sender = KXMake<Sender>();
        Actor joiner{.sender = sender};
        Actor actor{.sender = sender,
                    .act = Actor::Act(round % 2 == 0 ? Actor::Act::Leave : Actor::Act::Join),
                    .joiner = &joiner};
        std::atomic<int> steadyCalls = 0;
        Listener counter{.action = [&](KXEvent) { ++steadyCalls; }};
        sender->Connect(&counter, kOnEvent);
        actor.Join();
        const auto emit = [&] {
            for (int emission = 0; emission < kEmissions; ++emission)
                sender->signal.Emit(nullptr, KXEvent::Draw);
        };
        test::Together({emit, emit, [&] {
                            for (int turn = 0; turn < 20; ++turn) {
                                Actor other{.sender = sender};
                                other.Join();
                                other.Leave();
                            }
                        }});
        sender->Disconnect(&counter, kOnEvent);
        joiner.Leave();
        ASSERT_EQ(steadyCalls, 2 * kEmissions) << "round " << round;
        ASSERT_EQ(actor.calls, 1) << "round " << round;
        ASSERT_LE(joiner.calls, 1) << "round " << round;
        ASSERT_EQ(sender->signal.GetCount(), 0) << "round " << round;
    }
}

// While it stops, a thread of its own that tries to hold it gets nothing, and so does not run on beside the stop.
TEST(Stream, TheLastReleaseStopsAndDeletesItOnce)
{
    struct Stream : IKXStream {
        explicit Stream(std::string& story) : story(story) {}
        ~Stream() override { story += "deleted"; }
        const char* GetScheme() const override { return "test"; }
        int Stop() override
        {
            const KXPtr<Stream> keepAlive = KXRetain(this);
            std::thread([&] { story += KXTryRetain(this) ? "held while stopped, " : ""; }).join();
            story += "stopped, ";
            return kOk;
        }
        std::string& story;
    };

    std::string story;
    KXPtr<IKXStream> stream = KXMake<Stream>(story);
    EXPECT_EQ(stream->SetUrl("rtsp://camera/live"), kOk);
    EXPECT_EQ(stream->Url().Port(), 554);
    stream->SetState(33);
    EXPECT_EQ(stream->GetStates(), 2u);

    KXPtr<IKXStream> second = stream;
    stream.Reset();
    EXPECT_EQ(story, "");
    second.Reset();
    EXPECT_EQ(story, "stopped, deleted");
}

} // namespace
