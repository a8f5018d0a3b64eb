#pragma once

#include "KXNetCtrl/NETLiveQueue.h"

// A group that never loses a P frame, and thins its droppable frames by a level from 0 (none) to 3 (all).
class INETPacketListWifi final : public INETPacketList {
public:
    INETPacketListWifi() : INETPacketList(false) {}

    void Reset() override;
    void SetDropLevel(int level);
    int GetDropLevel() const { return m_dropLevel; }
    // Scores the backlog at the second and the ninth frame of the group; kFailed at any other.
    int GetQState(const INETPacketList& other);

private:
    bool StandsAlone(const CPacket& frame) const override;
    bool AdmitDroppable(INETPacketList& other) override;
    bool AdmitPredicted(const INETPacketList& other) override;
    void OnFrame(const CPacket& frame) override;
    bool ShouldDropDroppable() const;
    int ScoreSettledGroup(int backlog);

    int m_dropLevel = 0;
    int m_droppableRun = 0;
    int m_qstate_cnt = 0; // good scorings still needed after a bad one
};

// The live queue for weak links, where frames come in bursts.
class INETLiveQueueWifi final : public INETLiveQueue {
public:
    INETLiveQueueWifi();

    int GetQState() override;
    int SetDropLevel(int level) override;
    int GetDropLevel() const override;

private:
    void OnGroupReplaced() override;
    INETPacketListWifi& Current() const { return static_cast<INETPacketListWifi&>(*m_current); }
    INETPacketListWifi& Previous() const { return static_cast<INETPacketListWifi&>(*m_previous); }

    const int m_id;
};
