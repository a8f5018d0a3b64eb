#pragma once

#include "KXNetCtrl/NETDataQueue.h"
#include "KXNetCtrl/NETPacketList.h"

// Holds two groups of pictures: the one arriving and the one before it. A group that is still there when the next but
// one begins is given up.
class INETLiveQueue : public INETDataQueue {
public:
    // A paced queue keeps the frames of a group and hands them out by their times; the other sort never holds back.
    explicit INETLiveQueue(bool paced);

    int Clear() override;
    // A restart hands out the last key frame first, so that a new decoder has a picture at once.
    int SetRun(bool run) override;
    int Put(CPacket* packet) override;
    int Get(KXPtr<CPacket>& packet) override;
    void FollowSound(const std::optional<CKXTime>& playing) override;
    int GetCount(bool videoOnly) const override;

protected:
    INETLiveQueue(bool paced, std::unique_ptr<INETPacketList> current, std::unique_ptr<INETPacketList> previous);

    // The previous list is about to be emptied for a new group.
    virtual void OnGroupReplaced() {}

    std::unique_ptr<INETPacketList> m_current;
    std::unique_ptr<INETPacketList> m_previous;

private:
    void DropAll();
    void BeginGroup(const CPacket& frame);
    KXPtr<CPacket> FetchNext();
    // True when the frame may leave, in which case the schedule has moved on.
    bool Schedule(const CPacket& frame);
    bool IsHeldToSound(const CPacket& frame) const;
    bool ScheduleBySound(const CKXTime& time, uint64_t now);
    // By the frames' time stamps, from the frame that began the schedule, faster while they have fallen behind.
    bool ScheduleByOwnPace(const CPacket& frame, uint64_t now);
    void HandedOut(const CKXTime& time, uint64_t now);
    // Whether the frames held have fallen behind, in which case they leave faster until they are on time again.
    void FollowLateness(const CPacket& frame);
    // Of the frames that wait behind this one, at its rate.
    double HeldMs(const CPacket& frame) const;

    const bool m_paced;
    uint64_t m_baseTick = 0; // 0: no schedule
    CKXTime m_baseTime = CKXTime::FromPacked(0);
    CKXTime m_lastTime = CKXTime::FromPacked(0);
    uint64_t m_lastTick = 0;
    bool m_isCatchingUp = false;
    std::optional<CKXTime> m_sound;
    // Whether the last frame left by the sound.
    bool m_followedSound = false;
};
