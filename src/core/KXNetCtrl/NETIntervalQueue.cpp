#include "KXNetCtrl/NETIntervalQueue.h"

#include "KXNetCtrl/FrameRoles.h"

int INETIntervalQueue::Clear()
{
    CKXGuard guard(m_lock);
    DropAll();
    m_keyFrame.Reset();
    return kOk;
}

int INETIntervalQueue::Reset()
{
    CKXGuard guard(m_lock);
    if (m_running) {
        DropAll();
        m_waitKey = true;
    }
    return kOk;
}

int INETIntervalQueue::SetRun(bool run)
{
    CKXGuard guard(m_lock);
    return std::exchange(m_running, run) == run ? kOk : Reset();
}

void INETIntervalQueue::DropAll()
{
    EmptyLists();
    m_pending.Reset();
    m_delivered = 0;
    m_playBase = 0;
}

void INETIntervalQueue::SetFrameRate(float rate)
{
    if (rate > 0)
        m_intervalMs = 1000.0 / rate;
}

int INETIntervalQueue::Put(CPacket* packet)
{
    if (!packet)
        return kBadArgument;

    CKXGuard guard(m_lock);
    const bool isFrame = IsCountedFrame(*packet);
    if (isFrame) {
        if (packet->IsKeyKind())
            m_keyFrame = KXRetain(packet);
        OnFrameArrived(*packet);
    }
    if (!m_running || !m_keyFrame)
        return kWrongState;
    if (!isFrame)
        return Append(*packet);

    const bool isKey = StartsGroup(*packet) || IsPictureStreamFrame(*packet);
    if (m_waitKey) {
        if (!isKey)
            return kFailed;
        SetFrameRate(packet->GetFrameRate());
        m_waitKey = false;
    }
    MakeRoom(isKey);
    return Append(*packet);
}

int INETIntervalQueue::Get(KXPtr<CPacket>& packet)
{
    packet.Reset();
    CKXGuard guard(m_lock);
    if (!m_running)
        return kWrongState;
    if (!m_pending)
        m_pending = TakeNext();
    if (!m_pending)
        return kEmpty;

    if (IsCountedFrame(*m_pending)) {
        const uint64_t now = KX_GetTickMs();
        if (m_playBase == 0) {
            m_playBase = now;
            m_delivered = 0;
        }
        const uint64_t due = m_playBase + uint64_t(m_delivered * m_intervalMs);
        if (due > now)
            return kFailed;
        OnFrameDelivered(*m_pending, due, now);
    }
    packet = std::move(m_pending);
    return kOk;
}
