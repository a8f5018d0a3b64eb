#pragma once

#include "KXCore/player/MRVPlayClock.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXMutex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class IMRVFilePlayer;

// What the file players of a panel share with their group, and keep for as long as they live, so that the group may
// go before them: the slots, the flags and the clock. Lock order: the slots' lock, a player's own lock, the state lock;
// nothing is taken under the state lock.
class MRVGroupCore {
public:
    explicit MRVGroupCore(size_t slotCount);

    // Puts what `make` makes into the first empty slot, under the slots' lock. Null when every slot is taken, or once
    // the group has gone.
    KXPtr<IMRVFilePlayer> PlaceNew(const std::function<KXPtr<IMRVFilePlayer>()>& make);
    // kNotFound when no slot holds it; a null player does nothing.
    int Remove(IMRVFilePlayer* player);
    // In slot order, each player that is not on its way out. No player that is being removed is among them: its
    // removal begins only with its last release.
    std::vector<KXPtr<IMRVFilePlayer>> Retain();
    // The group goes: its players are synchronised no more, and none is placed after it. Returns those that somebody
    // still holds, to be closed.
    std::vector<KXPtr<IMRVFilePlayer>> Close();
    bool IsClosed() const { return m_isClosed; }

    // kPlayerOpened, kPlayerSynchronised and kPlayerPaused.
    uint32_t GetFlags() const { return m_flags.GetFlags(); }
    bool TestFlag(int bit) const { return m_flags.TestFlag(bit); }
    void SetFlag(int bit) { m_flags.SetFlag(bit); }
    void ClearFlag(int bit) { m_flags.ClearFlag(bit); }

    // The clock, each under the state lock.
    int GetSpeed() const;
    void SetSpeed(int speed);
    void SetDirection(int direction);
    // True while a frame must wait for the clock.
    bool IsAhead(const CKXTime& frameTime, bool forward) const;
    void ResetBase();
    void Clear();

    // A seek of every player. From its beginning to its end every synchronised frame waits, and a pass that gathered
    // the players' positions before its end leaves the clock alone: those positions are of before the seek.
    void BeginSeek(const CKXTime& time);
    // A seek to no time in particular starts the clock where the slowest player now stands, as the next pass would.
    void EndSeek(const CKXTime& time, const MRVPlayPosition& slowest);
    // Taken before a pass gathers the positions, and handed back with them.
    uint64_t PassTicket() const;
    void Advance(const MRVPlayPosition& slowest, uint64_t ticket);

private:
    CKXMutex m_slotsLock;
    std::vector<IMRVFilePlayer*> m_slots;
    std::atomic<bool> m_isClosed = false;

    IKXState m_flags;
    mutable CKXMutex m_stateLock;
    MRVPlayClock m_clock;
    bool m_isSeeking = false;
    // Raised as each seek begins and ends.
    uint64_t m_seekCount = 0;
};
