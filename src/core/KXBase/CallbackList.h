#pragma once

#include "kxbase/KXLog.h"
#include "kxbase/KXMutex.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <vector>

// The (object, callback) pairs of a signal or worker. One thread at a time calls them, without the list's lock;
// any thread, and any callback, may change the list meanwhile.
template <class Callback>
class CKXCallbackList {
public:
    struct Pair {
        void* object = nullptr;
        Callback callback = nullptr;

        bool IsValid() const { return object && callback; }
        bool operator==(const Pair&) const = default;
    };

    // Into the first empty slot. False when the pair is there already.
    bool Add(Pair pair)
    {
        CKXGuard guard(m_mutex);
        if (Holds(m_slots, pair))
            return false;
        const auto empty = std::find(m_slots.begin(), m_slots.end(), Pair{});
        if (empty != m_slots.end())
            *empty = pair;
        else
            m_slots.push_back(pair);
        return true;
    }

    // No new call of the pair starts after this; one may still be running.
    bool Remove(Pair pair)
    {
        CKXGuard guard(m_mutex);
        const auto slot = std::find(m_slots.begin(), m_slots.end(), pair);
        if (slot == m_slots.end())
            return false;
        *slot = {};
        return true;
    }

    // Until the pair's outermost call has returned. The calling thread cannot wait for itself, and does not.
    void WaitFor(Pair pair)
    {
        CKXGuard guard(m_mutex);
        m_callEnded.Wait(m_mutex, kInfinite, [&] { return IsCaller() || !Holds(m_running, pair); });
    }

    void RemoveAllAndWait()
    {
        CKXGuard guard(m_mutex);
        m_slots.clear();
        m_callEnded.Wait(m_mutex, kInfinite, [&] { return IsCaller() || m_running.empty(); });
    }

    // Whether this thread is in a call of the list.
    bool IsCallingHere() const
    {
        CKXGuard guard(m_mutex);
        return !m_running.empty() && IsCaller();
    }

    bool Contains(Pair pair) const
    {
        CKXGuard guard(m_mutex);
        return Holds(m_slots, pair);
    }

    bool ContainsObject(const void* object) const
    {
        CKXGuard guard(m_mutex);
        return std::any_of(m_slots.begin(), m_slots.end(), [&](Pair pair) { return pair.object == object; });
    }

    int Count() const
    {
        CKXGuard guard(m_mutex);
        return int(std::count_if(m_slots.begin(), m_slots.end(), std::mem_fn(&Pair::IsValid)));
    }

    // Calls every pair, or only those of one object, in slot order. Returns the number of calls.
    template <class... Arguments>
    int Call(const void* onlyObject, Arguments... arguments)
    {
        std::unique_lock lock(m_mutex);
        int calls = 0;
        for (size_t slot = 0; slot < m_slots.size(); ++slot) {
            const Pair pair = m_slots[slot];
            if (!pair.IsValid() || (onlyObject && pair.object != onlyObject))
                continue;
            m_caller = os::CurrentThreadId();
            m_running.push_back(pair);
            lock.unlock();
            Invoke(pair, arguments...);
            lock.lock();
            m_running.pop_back();
            m_callEnded.NotifyAll();
            ++calls;
        }
        return calls;
    }

private:
    static bool Holds(const std::vector<Pair>& pairs, Pair pair)
    {
        return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
    }

    // One callback that runs out of memory must not end the thread that the others share.
    template <class... Arguments>
    static void Invoke(Pair pair, Arguments... arguments)
    {
        try {
            pair.callback(pair.object, arguments...);
        } catch (const std::exception&) {
            KX_REPORT_FAILURE("CKXCallbackList::Invoke");
        }
    }

    bool IsCaller() const { return m_caller == os::CurrentThreadId(); }

    mutable CKXMutex m_mutex;
    os::Condition m_callEnded;
    std::vector<Pair> m_slots;
    std::vector<Pair> m_running; // outermost call first
    os::ThreadId m_caller = os::kNoThread;
};
