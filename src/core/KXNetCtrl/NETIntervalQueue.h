#pragma once

#include "KXNetCtrl/NETDataQueue.h"

// What the delay queue and the normal queue share: frames leave at a steady interval, whatever their own times.
class INETIntervalQueue : public INETDataQueue {
public:
    int Clear() override;
    // Goes back to waiting for a key frame, unless the queue is stopped.
    int Reset() override;
    int SetRun(bool run) override;
    int Put(CPacket* packet) override;
    // kWrongState when stopped, kEmpty with nothing to hand out, kFailed while the next frame is not due.
    int Get(KXPtr<CPacket>& packet) override;

protected:
    // Frames of one run of the schedule.
    static constexpr uint32_t kWindow = 50;

    // All under the lock.
    virtual void EmptyLists() = 0;
    virtual int Append(CPacket& packet) = 0;
    virtual KXPtr<CPacket> TakeNext() = 0;
    // Sees every frame that is put, before the queue decides on it.
    virtual void OnFrameArrived(const CPacket& frame) = 0;
    virtual void MakeRoom(bool forKeyFrame) = 0;
    virtual void OnFrameDelivered(const CPacket& frame, uint64_t due, uint64_t now) = 0;

    // A rate of 0 says nothing, so the interval stays.
    void SetFrameRate(float rate);

    double m_intervalMs = 0;
    uint32_t m_delivered = 0; // since the play base
    uint64_t m_playBase = 0;  // 0: no schedule

private:
    void DropAll();

    bool m_waitKey = true;
};
