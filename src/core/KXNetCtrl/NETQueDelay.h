#pragma once

#include "KXNetCtrl/NETIntervalQueue.h"
#include "kxbase/KXPacketList.h"

// A jitter buffer. Frames pass through a filling, a middle and a draining list of one depth each, and leave at the
// stream's average interval.
class INETQueDelay final : public INETIntervalQueue {
public:
    int Clear() override;
    bool IsStarved() const override;
    int GetCount(bool videoOnly) const override;
    // The depth, which is at least 2.
    int SetDelay(uint32_t frames) override;

private:
    using INETQueDelayList = CKXPacketList;

    void EmptyLists() override;
    int Append(CPacket& packet) override { return m_filling.Push(KXRetain(&packet)); }
    KXPtr<CPacket> TakeNext() override;
    void OnFrameArrived(const CPacket& frame) override { EstimateInterval(int64_t(frame.GetTimeMs())); }
    void MakeRoom(bool forKeyFrame) override;
    void OnFrameDelivered(const CPacket& frame, uint64_t due, uint64_t now) override;
    void EstimateInterval(int64_t timeMs);

    uint32_t m_depth = 20;
    INETQueDelayList m_filling, m_middle, m_draining;

    bool m_windowDone = false;
    uint32_t m_framesInWindow = 0;
    int64_t m_windowStart = 0;
    int64_t m_lastFrameTime = 0;
};
