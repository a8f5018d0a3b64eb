#pragma once

#include "kxbase/KXMutex.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

// Holds a callback in the middle of its call.
class Gate {
public:
    void Pass()
    {
        m_reached.Set();
        m_opened.Wait();
    }

    void AwaitArrival() { m_reached.Wait(); }
    void Open() { m_opened.Set(); }

    // The operation, on a thread of its own, must not return before the held callback has.
    void ExpectToHoldUp(const std::function<void()>& operation)
    {
        AwaitArrival();
        std::atomic<bool> returned = false;
        os::Thread thread;
        thread.Start([&] {
            operation();
            returned = true;
        });
        EXPECT_TRUE(test::Stays([&] { return !returned; }));
        Open();
    }

private:
    CKXEvent m_reached{false};
    CKXEvent m_opened{false};
};
