/*
 * Keeps the players' slots under one lock and the shared clock under another, so that a player
 * asking for the clock does not wait for work on the slots. The slots hold plain pointers, which
 * Retain hands out as references. Around a seek of every player, BeginSeek and EndSeek hold
 * synchronised frames back and void the positions of passes already begun.
 */
#include "KXCore/player/MRVGroupCore.h"

#include "KXCore/player/MRVFilePlayer.h"

#include <algorithm>

MRVGroupCore::MRVGroupCore(size_t slotCount) : m_slots(slotCount)
{
    m_flags.SetFlag(kPlayerOpened);
}

KXPtr<IMRVFilePlayer> MRVGroupCore::PlaceNew(const std::function<KXPtr<IMRVFilePlayer>()>& make)
{
    CKXGuard guard(m_slotsLock);
    const auto slot = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (m_isClosed || slot == m_slots.end())
        return nullptr;

    // Made under the lock, so that the slot just found is still free when it is filled.
    KXPtr<IMRVFilePlayer> player = make();
    *slot = player.Get();
    return player;
}

int MRVGroupCore::Remove(IMRVFilePlayer* player)
{
    if (!player)
        return kOk;

    CKXGuard guard(m_slotsLock);
    const auto slot = std::find(m_slots.begin(), m_slots.end(), player);
    if (slot == m_slots.end())
        return kNotFound;
    *slot = nullptr;
    return kOk;
}

std::vector<KXPtr<IMRVFilePlayer>> MRVGroupCore::Retain()
{
    CKXGuard guard(m_slotsLock);
    std::vector<KXPtr<IMRVFilePlayer>> players;
    players.reserve(m_slots.size());
    for (IMRVFilePlayer* player : m_slots) {
        if (KXPtr<IMRVFilePlayer> retained = KXTryRetain(player))
            players.push_back(std::move(retained));
    }
    return players;
}

std::vector<KXPtr<IMRVFilePlayer>> MRVGroupCore::Close()
{
    {
        CKXGuard guard(m_slotsLock);
        // Set under the lock: a PlaceNew on another thread has either filled its slot, and Retain
        // below finds the player, or it sees the flag and gives null.
        m_isClosed = true;
    }
    m_flags.ClearFlag(kPlayerSynchronised);
    return Retain();
}

int MRVGroupCore::GetSpeed() const
{
    CKXGuard guard(m_stateLock);
    return m_clock.GetSpeed();
}

void MRVGroupCore::SetSpeed(int speed)
{
    CKXGuard guard(m_stateLock);
    m_clock.SetSpeed(speed);
}

void MRVGroupCore::SetDirection(int direction)
{
    CKXGuard guard(m_stateLock);
    m_clock.SetDirection(direction);
}

bool MRVGroupCore::IsAhead(const CKXTime& frameTime, bool forward) const
{
    CKXGuard guard(m_stateLock);
    return TestFlag(kPlayerSynchronised) && (m_isSeeking || m_clock.IsAhead(frameTime, forward));
}

void MRVGroupCore::ResetBase()
{
    CKXGuard guard(m_stateLock);
    m_clock.ResetBase();
}

void MRVGroupCore::Clear()
{
    CKXGuard guard(m_stateLock);
    // The tick 0 makes the next Advance start from the slowest player's position.
    m_clock.Set(CKXTime::FromPacked(0), 0);
}

void MRVGroupCore::BeginSeek(const CKXTime& time)
{
    CKXGuard guard(m_stateLock);
    m_isSeeking = true;
    ++m_seekCount;
    m_clock.Set(time, KX_GetTickUs());
}

void MRVGroupCore::EndSeek(const CKXTime& time, const MRVPlayPosition& slowest)
{
    CKXGuard guard(m_stateLock);
    if (!time.IsSet())
        m_clock.Set(slowest.time, KX_GetTickUs());
    m_isSeeking = false;
    ++m_seekCount;
}

uint64_t MRVGroupCore::PassTicket() const
{
    CKXGuard guard(m_stateLock);
    return m_seekCount;
}

void MRVGroupCore::Advance(const MRVPlayPosition& slowest, uint64_t ticket)
{
    CKXGuard guard(m_stateLock);
    // A pass takes ticket 4; BeginSeek raises the count to 5 and EndSeek to 6, so afterwards
    // neither 4 nor a 5 taken during the seek moves the clock.
    if (TestFlag(kPlayerSynchronised) && !m_isSeeking && ticket == m_seekCount)
        m_clock.Advance(slowest, TestFlag(kPlayerPaused), KX_GetTickUs());
}
