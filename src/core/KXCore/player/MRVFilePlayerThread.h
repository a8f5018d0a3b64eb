#pragma once

#include "KXCore/player/MRVPlayClock.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXThread.h"

class IMRVFilePlayer;

// The file players of one panel, their thread, and the clock that they share while they are synchronised.
// Lock order: the players' lock, a player's own lock, the state lock. A player's step takes only the last two.
// What a player tells may make its subscriber wait for another thread that calls the group, so the worker's pass and
// the calls that reach every player hold each player by a reference, not under the players' lock. When that reference
// is the last, the player goes on the thread that held it, the worker too: neither its removal nor its stop waits for
// the worker's pass, which the worker's own thread does not wait for.
class IMRVFilePlayerThread final : public CKXObject {
public:
    // 0 means 16.
    explicit IMRVFilePlayerThread(size_t slotCount = 0);
    // Players that somebody still holds are closed, and play no more.
    ~IMRVFilePlayerThread() override;

    // Null when every slot is taken. The player leaves its slot with its last reference.
    KXPtr<IMRVFilePlayer> CreatePlayer();
    int RemovePlayer(IMRVFilePlayer* player);

    // Turning it on restarts every player at that time, or without one at its beginning.
    int SetSync(const CKXTime* time, bool on);
    // Restarts every player at that time, synchronised or not.
    int SeekAll(const CKXTime& time);
    // These reach every player, and the clock while it is synchronised. Pause resumes a player that is paused already.
    int SetSpeed(int speed);
    int SetDirection(int direction);
    int Pause();
    int Resume();

    // kPlayerSynchronised and kPlayerPaused.
    uint32_t GetFlags() const { return m_flags.GetFlags(); }
    bool TestFlag(int bit) const { return m_flags.TestFlag(bit); }

    // For the players.
    int GetSpeed() const;
    // True while a frame must wait for the clock.
    bool IsAhead(const CKXTime& frameTime, bool forward) const;
    void ResetClockBase();

private:
    // Under the players' lock.
    void ForEachPlayer(const std::function<void(IMRVFilePlayer&)>& action);
    // Without it, on each player that is not on its way out when the call begins. No player that is being removed
    // is among them: its removal begins only with its last release.
    void ForEachRetainedPlayer(const std::function<void(IMRVFilePlayer&)>& action);
    std::vector<KXPtr<IMRVFilePlayer>> RetainPlayers();
    void OnClock(const CKXMessageT* message, uint64_t tick, int* wait);

    CKXMutex m_playersLock;
    std::vector<IMRVFilePlayer*> m_slots;
    IKXState m_flags;
    mutable CKXMutex m_stateLock;
    MRVPlayClock m_clock;
    // Guarded by m_stateLock.
    bool m_isSeeking = false;
    const std::shared_ptr<CKXThreadWorker> m_worker;
};

// kNullObject for a null group.
int IMRVFilePlayerThread_GetFlags(IMRVFilePlayerThread* group, uint32_t* flags);
