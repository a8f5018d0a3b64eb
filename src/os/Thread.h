#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace os {

using ThreadId = uintptr_t;
inline constexpr ThreadId kNoThread = 0;

ThreadId CurrentThreadId();

enum class Priority { Highest, AboveNormal, Normal, BelowNormal, Lowest };

// A thread that is joined, at the latest by the destructor, which therefore never runs on the thread itself.
// One owner starts and joins it.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Joins an earlier run first. An exception ends the body, not the process. A stack size of 0 is the default.
    bool Start(std::function<void()> body, Priority priority = Priority::Normal, size_t stackSize = 0);
    void Join();
    bool IsJoinable() const { return m_handle != 0; }

private:
    bool StartNative(Priority priority, size_t stackSize);
    void JoinNative();
    void RunBody() noexcept;

    std::function<void()> m_body;
    uintptr_t m_handle = 0;
};

} // namespace os
