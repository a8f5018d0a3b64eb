#pragma once

#include "KXCore/player/MRVGroupCore.h"
#include "KXCore/player/MRVSerialCalls.h"
#include "kxbase/KXThread.h"

// The file players of one panel, their thread, and the clock that they share while they are synchronised.
// What a player tells may make its subscriber wait for another thread that calls the group, so nothing of the group is
// locked while a player is called: the worker's pass and the calls that reach every player hold each player by a
// reference taken under the slots' lock. When that reference is the last, the player goes on the thread that held it,
// the worker too: neither its removal nor its stop waits for the worker's pass, which the worker's own thread does not
// wait for. The calls that reach every player run one at a time, each whole: one made while another thread runs them
// returns at once, and that thread makes it next.
class IMRVFilePlayerThread final : public CKXObject {
public:
    // 0 means 16.
    explicit IMRVFilePlayerThread(size_t slotCount = 0);
    // Players that somebody still holds are closed, and play no more. One that is being released meanwhile leaves its
    // slot in what it shares with the group, which outlives the group.
    ~IMRVFilePlayerThread() override;

    // Null when every slot is taken. The player leaves its slot with its last reference.
    KXPtr<IMRVFilePlayer> CreatePlayer();
    int RemovePlayer(IMRVFilePlayer* player) { return m_core->Remove(player); }

    // Turning it on restarts every player at that time, or without one at its beginning.
    int SetSync(const CKXTime* time, bool on);
    // Restarts every player at that time, synchronised or not. A player that joins meanwhile is sought with the
    // others.
    int SeekAll(const CKXTime& time);
    // These reach every player, and the clock while it is synchronised. Pause resumes a player that is paused already.
    int SetSpeed(int speed);
    int SetDirection(int direction);
    int Pause();
    int Resume();

    // kPlayerSynchronised and kPlayerPaused.
    uint32_t GetFlags() const { return m_core->GetFlags(); }
    bool TestFlag(int bit) const { return m_core->TestFlag(bit); }

    int GetSpeed() const { return m_core->GetSpeed(); }
    // True while a frame must wait for the clock.
    bool IsAhead(const CKXTime& frameTime, bool forward) const { return m_core->IsAhead(frameTime, forward); }
    void ResetClockBase() { m_core->ResetBase(); }

private:
    // Without a lock, on each player that is not on its way out when the call begins.
    void ForEachRetainedPlayer(const std::function<void(IMRVFilePlayer&)>& action);
    void SeekEveryPlayer(const CKXTime& time);
    void OnClock(const CKXMessageT* message, uint64_t tick, int* wait);

    const std::shared_ptr<MRVGroupCore> m_core;
    const std::shared_ptr<CKXThreadWorker> m_worker;
    MRVSerialCalls m_calls;
};

// kNullObject for a null group.
int IMRVFilePlayerThread_GetFlags(IMRVFilePlayerThread* group, uint32_t* flags);
