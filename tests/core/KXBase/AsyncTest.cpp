#include "Gate.h"
#include "kxbase/KXAsync.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXTimer.h"
#include "support/Crowd.h"

namespace {

using Action = std::function<void()>;

int RunAction(void* action, void*, KXEvent, void*, intptr_t)
{
    (*static_cast<Action*>(action))();
    return kOk;
}

class Async : public testing::Test {
protected:
    void SetUp() override
    {
        EXPECT_EQ(KX_AsyncCreateTask(m_task), kWrongState);
        KX_AsyncInit();
        ASSERT_EQ(KX_AsyncCreateTask(m_task), kOk);
    }

    void TearDown() override
    {
        KX_AsyncUninit();
        EXPECT_EQ(CKXThread::GetCount(), 0);
    }

    IASYNCExecTask* m_task = nullptr;
};

TEST_F(Async, DestructionWaitsForTheRunningAndTheQueuedCall)
{
    Gate gate;
    int secondCalls = 0;
    Action first = [&] { gate.Pass(); };
    Action second = [&] { ++secondCalls; };
    ASSERT_EQ(KX_AsyncExec(m_task, &first, RunAction), kOk);
    gate.AwaitArrival();
    EXPECT_EQ(KX_AsyncExec(m_task, &second, RunAction), kOk);
    EXPECT_EQ(KX_AsyncExec(m_task, &second, RunAction), kWrongState);
    gate.ExpectToHoldUp([&] { KX_AsyncDestroyTask(m_task, true); });
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(KX_AsyncGetTaskCount(), 0);
}

TEST_F(Async, ATaskDestroysItselfOnceItsCallHasEnded)
{
    for (bool now : {false, true}) {
        Gate gate;
        IASYNCExecTask* task = nullptr;
        KX_AsyncCreateTask(task);
        Action action = [&] {
            EXPECT_EQ(KX_AsyncDestroyTask(task, now), kOk);
            gate.Pass();
        };
        KX_AsyncExec(task, &action, RunAction);
        gate.AwaitArrival();
        EXPECT_EQ(KX_AsyncGetTaskCount(), 2);
        gate.Open();
        ASSERT_TRUE(test::WaitFor([] { return KX_AsyncGetTaskCount() == 1; }));
    }
}

TEST_F(Async, TheExecutorsEndFinishesTheTasksThatAreLeft)
{
    Gate gate;
    Action action = [&] { gate.Pass(); };
    KX_AsyncExec(m_task, &action, RunAction);
    gate.ExpectToHoldUp([] { KX_AsyncUninit(); });
    EXPECT_EQ(KX_AsyncDestroyTask(m_task, true), kWrongState);
}

TEST(Timer, FiresUpToItsMaximumAndItsThreadRetires)
{
    std::atomic<int> firings = 0;
    Action count = [&] { ++firings; };
    const auto timer = KXMake<CKXTimer>(1, 3);
    timer->Signal().Connect(&count, RunAction);
    EXPECT_EQ(KX_TimerAdd(timer), kWrongState);

    KX_TimerInit();
    EXPECT_EQ(KX_TimerAdd(timer), kOk);
    EXPECT_TRUE(test::WaitFor([&] { return firings == 3; }));
    os::AdvanceClock(61'000);
    EXPECT_TRUE(test::WaitFor([] { return CKXThread::GetCount() == 1; }));
    KX_TimerUninit();
    EXPECT_EQ(firings, 3);
    EXPECT_EQ(CKXThread::GetCount(), 0);
}

// A timer thread holds the timer that it fires across the emission: a subscriber may leave, subscribe another, arm the
// timer again or let go of it there, while other threads arm it and come and go. The release is never the last one,
// as the service holds the timer until its last firing.
TEST(Timer, ACallbackMayLeaveJoinArmOrReleaseItWhileOthersComeAndGo)
{
    static constexpr uint32_t kFirings = 20;
    KX_TimerInit();
    test::Crowd<CKXTimer>{.make = [](int) { return KXMake<CKXTimer>(1, kFirings); },
                          .start = [](CKXTimer& timer, int) { ASSERT_EQ(KX_TimerAdd(KXRetain(&timer)), kOk); },
                          .feed =
                              [](CKXTimer& timer, const auto&) {
                                  for (int turn = 0; turn < 3; ++turn) {
                                      EXPECT_EQ(KX_TimerAdd(KXRetain(&timer)), kOk);
                                  }
                              },
                          .inCall =
                              [](CKXTimer& timer, int round) {
                                  if (round % 2 == 0) {
                                      EXPECT_EQ(KX_TimerAdd(KXRetain(&timer)), kOk);
                                  }
                              }}
        .Run();
    KX_TimerUninit();
    EXPECT_EQ(CKXThread::GetCount(), 0);
}

} // namespace
