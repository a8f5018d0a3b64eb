#include "Gate.h"
#include "kxbase/KXThread.h"

namespace {

struct Client {
    std::function<void(const CKXMessageT&)> action = [](const CKXMessageT&) {};
    std::atomic<os::ThreadId> thread = os::kNoThread;

    void OnPass(const CKXMessageT* message, uint64_t, int* wait)
    {
        // Only a message can bring the next pass within a test's life.
        *wait = 3'600'000;
        thread = os::CurrentThreadId();
        if (message && message->id >= kMessageUser)
            action(*message);
    }

    os::ThreadId AwaitThread()
    {
        EXPECT_TRUE(test::WaitFor([&] { return thread != os::kNoThread; }));
        return thread;
    }
};

constexpr KXWorkerCallback kOnPass = KXCallback<&Client::OnPass>;

class Threads : public testing::Test {
    void TearDown() override
    {
        CKXThread::ReapDestroyed(true);
        EXPECT_EQ(CKXThread::GetCount(), 0);
    }
};

TEST_F(Threads, RunOnceForEachStartAndMayStopThemselves)
{
    struct Counter : CKXThread {
        ~Counter() override { Stop(); }
        int Run() override
        {
            ++runs;
            CKXMessageT message;
            while (GetMessage(message, kInfinite) == kOk && message.id != kMessageQuit)
                Stop();
            ++ends;
            return kOk;
        }
        int runs = 0;
        int ends = 0;
    } thread;

    for (int cycle = 1; cycle <= 50; ++cycle) {
        ASSERT_EQ(thread.Start(), kOk);
        ASSERT_EQ(thread.Start(), kOk);
        if (cycle % 5 == 0) {
            thread.KXPostMessage(kMessageUser);
            ASSERT_TRUE(test::WaitFor([&] { return !thread.IsRunning(); }));
        }
        thread.Stop();
        ASSERT_EQ(thread.runs, cycle);
        ASSERT_EQ(thread.ends, cycle);
    }
    EXPECT_EQ(thread.KXPostMessage(kMessageUser), kWrongState);
}

TEST_F(Threads, APostWakesItsWorkerAndReachesOnlyItsContext)
{
    Client client, other;
    std::atomic<intptr_t> sum = 0;
    client.action = [&](const CKXMessageT& message) { sum += message.value; };
    other.action = [](const CKXMessageT&) { ADD_FAILURE(); };
    CKXThreadWorker worker;
    EXPECT_EQ(worker.PostToContext(&client, kMessageUser), kNotFound);
    EXPECT_EQ(worker.Attach(&client, kOnPass), kOk);
    EXPECT_EQ(worker.Attach(&client, kOnPass), kWrongState);
    worker.Attach(&other, kOnPass);
    EXPECT_EQ(worker.PostToContext(&client, kMessageQuit), kBadArgument);
    for (int value = 1; value <= 5; ++value) {
        worker.PostToContext(&client, kMessageUser, 1);
        ASSERT_TRUE(test::WaitFor([&] { return sum == value; }));
    }
    worker.Stop();
    EXPECT_EQ(worker.PostToContext(&client, kMessageUser), kWrongState);
}

TEST_F(Threads, DetachWaitsForARunningCallbackThatStillUsesThePool)
{
    Gate gate;
    Client client, other;
    CKXThreadPool pool(1, "Test", kLevelPool);
    client.action = [&](const CKXMessageT&) {
        gate.Pass();
        EXPECT_EQ(pool.PostToContext(&other, kMessageUser), kOk);
    };
    pool.Attach(&client, kOnPass);
    pool.Attach(&other, kOnPass);
    pool.PostToContext(&client, kMessageUser);
    gate.ExpectToHoldUp([&] { EXPECT_EQ(pool.Detach(&client, kOnPass), kOk); });
    EXPECT_EQ(pool.Detach(&client, kOnPass), kNotFound);
}

TEST_F(Threads, APoolFillsItsSlotsThenSharesTheLeastLoadedWorker)
{
    Client clients[4];
    CKXThreadPool pool(2, "Test", kLevelPool);
    for (Client& client : clients)
        ASSERT_EQ(pool.Attach(&client, kOnPass), kOk);
    EXPECT_NE(clients[0].AwaitThread(), clients[1].AwaitThread());
    EXPECT_EQ(clients[2].AwaitThread(), clients[0].thread);
    EXPECT_EQ(clients[3].AwaitThread(), clients[1].thread);

    pool.Detach(&clients[0], kOnPass);
    pool.Detach(&clients[2], kOnPass);
    EXPECT_EQ(CKXThread::GetCount(), 1);
    EXPECT_EQ(pool.Attach(&clients[1], kOnPass), kAlreadyRegistered);
}

TEST_F(Threads, ACallbackMayDetachItsWorkersLastPairAndDestroyThePool)
{
    CKXSharedPool shared(1, "Test", kLevelPool);
    std::shared_ptr<CKXThreadPool> pool = shared.Acquire();
    CKXEvent posted(false);
    CKXEvent done(false);
    Client client;
    client.action = [&](const CKXMessageT&) {
        posted.Wait();
        EXPECT_EQ(pool->Detach(&client, kOnPass), kOk);
        pool.reset();
        done.Set();
    };
    EXPECT_EQ(shared.Acquire(), pool);
    pool->Attach(&client, kOnPass);
    pool->PostToContext(&client, kMessageUser);
    posted.Set();
    done.Wait();
    CKXThread::ReapDestroyed(true);
}

// As a stream owns its worker and may be released on it, as it hears a message.
TEST_F(Threads, AContextThatDestroysItsWorkerInAMessageGetsNoFurtherPass)
{
    struct Owner {
        std::unique_ptr<CKXThreadWorker, decltype(&CKXThread::Destroy)> worker{
            new CKXThreadWorker("Test", 0, kLevelNormal), &CKXThread::Destroy};
        std::atomic<bool> isGone = false;
        std::atomic<int> passesAfter = 0;

        void OnPass(const CKXMessageT* message, uint64_t, int* wait)
        {
            *wait = 0;
            if (isGone)
                ++passesAfter;
            else if (message && message->id == kMessageUser) {
                worker.reset();
                isGone = true;
            }
        }
    } owner;
    constexpr KXWorkerCallback kOwnerPass = KXCallback<&Owner::OnPass>;
    CKXThreadWorker* const worker = owner.worker.get();
    ASSERT_EQ(worker->Attach(&owner, kOwnerPass), kOk);
    ASSERT_EQ(worker->PostToContext(&owner, kMessageUser), kOk);
    ASSERT_TRUE(test::WaitFor([&] { return owner.isGone.load(); }));
    CKXThread::ReapDestroyed(true);
    EXPECT_EQ(owner.passesAfter, 0);
}

} // namespace
