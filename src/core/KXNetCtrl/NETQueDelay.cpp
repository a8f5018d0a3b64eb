/*
 * Builds up a reserve of frames in one list while another is played out, and measures the pace at
 * which frames arrive. MakeRoom moves full lists on towards the draining one, TakeNext plays that
 * one and fetches the middle one when it runs dry, and EstimateInterval averages the time stamps
 * over windows of frames.
 */
#include "KXNetCtrl/NETQueDelay.h"

int INETQueDelay::Clear()
{
    CKXGuard guard(m_lock);
    m_framesInWindow = 0;
    m_windowStart = 0;
    return INETIntervalQueue::Clear();
}

bool INETQueDelay::IsStarved() const
{
    CKXGuard guard(m_lock);
    // Frames in the filling list don't count, as TakeNext can't reach them until MakeRoom has
    // moved them on.
    return !m_pending && m_middle.IsEmpty() && m_draining.IsEmpty();
}

int INETQueDelay::GetCount(bool videoOnly) const
{
    CKXGuard guard(m_lock);
    int count = 0;
    for (const INETQueDelayList* list : {&m_filling, &m_middle, &m_draining})
        count += videoOnly ? list->GetVideoCount() : list->GetCount();
    return count;
}

int INETQueDelay::SetDelay(uint32_t frames)
{
    constexpr uint32_t kMinDepth = 2;

    CKXGuard guard(m_lock);
    m_depth = std::max(frames, kMinDepth);
    return kOk;
}

void INETQueDelay::EmptyLists()
{
    for (INETQueDelayList* list : {&m_filling, &m_middle, &m_draining})
        list->RemoveAll();
}

void INETQueDelay::MakeRoom(bool forKeyFrame)
{
    if (uint32_t(m_filling.GetVideoCount()) < m_depth)
        return;

    // The draining end is served first, as this may free the middle list for the full one. If both
    // stay occupied, the filling list grows past its depth until a key frame comes.
    if (m_draining.IsEmpty() && !m_middle.IsEmpty())
        std::swap(m_middle, m_draining);
    if (m_middle.IsEmpty())
        std::swap(m_filling, m_middle);
    else if (forKeyFrame) // Only here can frames go without harming those that follow.
        m_filling.RemoveAll();
}

KXPtr<CPacket> INETQueDelay::TakeNext()
{
    if (m_draining.IsEmpty()) {
        // The schedule starts afresh with the new list.
        std::swap(m_middle, m_draining);
        m_playBase = 0;
    }
    return m_draining.Pop();
}

void INETQueDelay::OnFrameDelivered(const CPacket&, uint64_t, uint64_t now)
{
    // A late consumer never has more than one window to catch up.
    if (++m_delivered >= kWindow) {
        m_playBase = now;
        // The frame just delivered is the first of the new run.
        m_delivered = 1;
    }
}

void INETQueDelay::EstimateInterval(int64_t timeMs)
{
    constexpr int64_t kBreakMs = 5000;
    constexpr uint32_t kFramesForFirstEstimate = 10;

    const int64_t step = timeMs - std::exchange(m_lastFrameTime, timeMs);
    // A gap or a step back would spoil the average, so the window starts again at this frame and
    // the old interval stays meanwhile.
    if (step < 0 || step > kBreakMs) {
        m_windowStart = 0;
        m_framesInWindow = 0;
    }
    ++m_framesInWindow;
    if (m_windowStart == 0)
        m_windowStart = timeMs;

    const bool isFull = m_framesInWindow >= kWindow;
    if (isFull || (!m_windowDone && m_framesInWindow >= kFramesForFirstEstimate))
        m_intervalMs = double(timeMs - m_windowStart) / m_framesInWindow;
    if (isFull) {
        m_windowDone = true;
        m_framesInWindow = 0;
        // The next window is measured from this frame, so its 50 frames span 50 steps: 2000 ms
        // gives 40 ms each.
        m_windowStart = timeMs;
    }
}
