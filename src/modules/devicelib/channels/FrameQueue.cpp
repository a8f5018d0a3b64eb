#include "devicelib/channels/FrameQueue.h"

#include <mutex>

namespace GX_LIB {

bool CFrameQueue::Feed(ByteSpan bytes)
{
    std::lock_guard lock(m_lock);
    while (!bytes.empty()) {
        const int taken = m_packer.PackFrame(bytes);
        if (taken < 0) {
            DropUnfinished();
            return false;
        }
        bytes = bytes.subspan(taken);
        if (m_packer.HasSkipped())
            m_isGateOpen = false;
        if (m_packer.IsFrameDone()) {
            Admit(m_packer.TakeFrame());
            m_packer.Reset();
        }
    }
    return true;
}

void CFrameQueue::Admit(CAutoBufferPtr frame)
{
    constexpr int kFirstKindByte = 0xE0;
    const int kind = frame->Data()[3] - kFirstKindByte;
    if (m_gate == Gate::None || kind == kFrameKey ||
        (m_gate == Gate::Live && (kind == kFramePicture || kind == kFrameDeviceKey)))
        m_isGateOpen = true;
    if (m_isGateOpen) {
        m_frames.push_back(std::move(frame));
        ++m_totalQueued;
    }
}

void CFrameQueue::DropUnfinished()
{
    std::lock_guard lock(m_lock);
    m_packer.Reset();
    m_isGateOpen = false;
}

size_t CFrameQueue::Size() const
{
    std::lock_guard lock(m_lock);
    return m_frames.size();
}

CAutoBufferPtr CFrameQueue::Front() const
{
    std::lock_guard lock(m_lock);
    return m_frames.empty() ? nullptr : m_frames.front();
}

void CFrameQueue::Pop()
{
    std::lock_guard lock(m_lock);
    if (!m_frames.empty())
        m_frames.pop_front();
}

uint64_t CFrameQueue::TotalQueued() const
{
    std::lock_guard lock(m_lock);
    return m_totalQueued;
}

} // namespace GX_LIB
