/*
 * Start joins first because an earlier run may still be using m_body; Join then clears the handle,
 * so a repeated Join returns at once.
 */
#include "os/Thread.h"

#include "os/Debug.h"

#include <exception>

namespace os {

bool Thread::Start(std::function<void()> body, Priority priority, size_t stackSize)
{
    Join();
    m_body = std::move(body);
    return StartNative(priority, stackSize);
}

void Thread::Join()
{
    if (!IsJoinable())
        return;
    JoinNative();
    m_handle = 0;
    m_body = nullptr;
}

void Thread::RunBody() noexcept
{
    try {
        m_body();
    } catch (const std::exception& error) {
        DebugOutput(error.what());
    }
}

} // namespace os
