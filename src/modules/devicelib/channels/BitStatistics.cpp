#include "devicelib/channels/BitStatistics.h"

#include <algorithm>
#include <mutex>

namespace GX_LIB {

void CBitStatistics::Reset()
{
    std::lock_guard lock(m_lock);
    m_windows = {};
}

void CBitStatistics::Add(uint64_t bytes)
{
    std::lock_guard lock(m_lock);
    const uint64_t now = os::TickMs();
    auto window =
        std::find_if(m_windows.begin(), m_windows.end(), [now](const Window& w) { return w.IsWithin(kWindowMs, now); });
    if (window == m_windows.end()) {
        window = std::find_if(m_windows.begin(), m_windows.end(),
                              [now](const Window& w) { return !w.IsWithin(kWindows * kWindowMs, now); });
        if (window == m_windows.end())
            window = m_windows.begin();
        else
            *window = {.start = now};
    }
    window->bytes += bytes;
}

uint64_t CBitStatistics::Rate() const
{
    std::lock_guard lock(m_lock);
    const uint64_t now = os::TickMs();
    uint64_t bytes = 0;
    uint64_t oldest = now;
    for (const Window& window : m_windows) {
        if (window.IsWithin(kWindows * kWindowMs, now)) {
            bytes += window.bytes;
            oldest = std::min(oldest, window.start);
        }
    }
    return oldest == now ? bytes : bytes * 1000 / (now - oldest);
}

} // namespace GX_LIB
