#pragma once

#include "KXNetCtrl/NETIntervalQueue.h"
#include "kxbase/KXPacketList.h"

// Hands frames out at the rate that their headers give, and trims its backlog at each key frame.
class INETQueNormal final : public INETIntervalQueue {
public:
    int GetCount(bool videoOnly) const override;
    // Accepted, but there is no depth to set.
    int SetDelay(uint32_t) override { return kOk; }

private:
    using INETQueNormalList = CKXPacketListEx;

    void EmptyLists() override { m_list.RemoveAll(); }
    int Append(CPacket& packet) override { return m_list.Push(KXRetain(&packet)); }
    KXPtr<CPacket> TakeNext() override { return m_list.Pop(); }
    void OnFrameArrived(const CPacket& frame) override;
    void MakeRoom(bool forKeyFrame) override;
    void OnFrameDelivered(const CPacket& frame, uint64_t due, uint64_t now) override;

    INETQueNormalList m_list;
    float m_frameRate = 0;
};
