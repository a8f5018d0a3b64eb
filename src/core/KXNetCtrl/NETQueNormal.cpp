/*
 * Plays one list at the rate its frames state, and sheds backlog in two ways: a key frame cuts it
 * to two video frames, and more than 30 waiting resets the queue.
 */
#include "KXNetCtrl/NETQueNormal.h"

namespace {

constexpr int kMaxFrames = 30;
constexpr int kFramesBeforeKeyFrame = 2;

} // namespace

int INETQueNormal::GetCount(bool videoOnly) const
{
    CKXGuard guard(m_lock);
    return videoOnly ? m_list.GetVideoCount() : m_list.GetCount();
}

void INETQueNormal::OnFrameArrived(const CPacket&)
{
    if (m_list.GetVideoCount() > kMaxFrames)
        Reset();
}

void INETQueNormal::MakeRoom(bool forKeyFrame)
{
    // The newest go, as no frame that stays refers to them.
    while (forKeyFrame && m_list.GetVideoCount() > kFramesBeforeKeyFrame)
        m_list.Pop(true);
}

void INETQueNormal::OnFrameDelivered(const CPacket& frame, uint64_t due, uint64_t)
{
    // The base moves to the due time, so lateness isn't carried into the next run.
    if (m_delivered >= kWindow && frame.IsKeyKind()) {
        m_playBase = due;
        m_delivered = 0;
    }
    ++m_delivered;

    const float rate = frame.GetFrameRate();
    const float lastRate = std::exchange(m_frameRate, rate);
    if (rate == lastRate)
        return;
    SetFrameRate(rate);
    // The first known rate leaves the schedule running.
    if (lastRate != 0)
        m_playBase = 0;
}
