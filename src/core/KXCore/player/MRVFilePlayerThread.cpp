#include "KXCore/player/MRVFilePlayerThread.h"

#include "KXCore/player/MRVFilePlayer.h"

namespace {

constexpr size_t kDefaultSlotCount = 16;

} // namespace

IMRVFilePlayerThread::IMRVFilePlayerThread(size_t slotCount)
    : m_slots(slotCount ? slotCount : kDefaultSlotCount),
      m_worker(std::make_shared<IMRVDecoderThread>("IMRVFilePlayerThread", 0, kLevelPool))
{
    m_flags.SetFlag(kPlayerOpened);
    // As the first attachment it runs before the players in every pass.
    m_worker->Attach(this, KXCallback<&IMRVFilePlayerThread::OnClock>);
}

IMRVFilePlayerThread::~IMRVFilePlayerThread()
{
    m_worker->Detach(this, KXCallback<&IMRVFilePlayerThread::OnClock>);
    ForEachPlayer(&IMRVFilePlayer::LeaveGroup);
}

KXPtr<IMRVFilePlayer> IMRVFilePlayerThread::CreatePlayer()
{
    CKXGuard guard(m_playersLock);
    const auto slot = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (slot == m_slots.end())
        return nullptr;

    KXPtr<IMRVFilePlayer> player = KXMake<IMRVFilePlayer>(*this, m_worker);
    *slot = player.Get();
    return player;
}

int IMRVFilePlayerThread::RemovePlayer(IMRVFilePlayer* player)
{
    if (!player)
        return kOk;

    CKXGuard guard(m_playersLock);
    const auto slot = std::find(m_slots.begin(), m_slots.end(), player);
    if (slot == m_slots.end())
        return kNotFound;
    *slot = nullptr;
    return kOk;
}

void IMRVFilePlayerThread::ForEachPlayer(const std::function<void(IMRVFilePlayer&)>& action)
{
    CKXGuard guard(m_playersLock);
    for (IMRVFilePlayer* player : m_slots) {
        if (player)
            action(*player);
    }
}

std::vector<KXPtr<IMRVFilePlayer>> IMRVFilePlayerThread::RetainPlayers()
{
    CKXGuard guard(m_playersLock);
    std::vector<KXPtr<IMRVFilePlayer>> players;
    players.reserve(m_slots.size());
    for (IMRVFilePlayer* player : m_slots) {
        if (KXPtr<IMRVFilePlayer> retained = KXTryRetain(player))
            players.push_back(std::move(retained));
    }
    return players;
}

void IMRVFilePlayerThread::ForEachRetainedPlayer(const std::function<void(IMRVFilePlayer&)>& action)
{
    for (KXPtr<IMRVFilePlayer>& player : RetainPlayers()) {
        action(*player);
        // The last reference may be this one, and the player then goes here, with the lock free for its removal.
        player.Reset();
    }
}

int IMRVFilePlayerThread::SetSync(const CKXTime* time, bool on)
{
    if (on) {
        m_flags.SetFlag(kPlayerSynchronised);
        return SeekAll(time ? *time : CKXTime::FromPacked(0));
    }

    m_flags.ClearFlag(kPlayerSynchronised);
    CKXGuard guard(m_stateLock);
    m_clock.Set(CKXTime::FromPacked(0), 0);
    return kOk;
}

// A pass of the worker that began before the seek may show a frame at any moment after it, by the clock as the seek
// leaves it. So while the players seek every frame waits, and a seek to no time in particular starts the clock where
// the slowest player now stands, as the next pass would.
int IMRVFilePlayerThread::SeekAll(const CKXTime& time)
{
    CKXGuard players(m_playersLock);
    ForEachPlayer(&IMRVFilePlayer::Stop);
    {
        CKXGuard state(m_stateLock);
        m_isSeeking = true;
        m_clock.Set(time, KX_GetTickUs());
    }
    MRVPlayPosition slowest;
    ForEachPlayer([&](IMRVFilePlayer& player) {
        player.Play();
        player.Seek(&time, false);
        player.ReportPosition(slowest);
    });
    {
        CKXGuard state(m_stateLock);
        if (!time.IsSet())
            m_clock.Set(slowest.time, KX_GetTickUs());
        m_isSeeking = false;
    }
    m_flags.ClearFlag(kPlayerPaused);
    return kOk;
}

int IMRVFilePlayerThread::SetSpeed(int speed)
{
    if (TestFlag(kPlayerSynchronised)) {
        CKXGuard guard(m_stateLock);
        m_clock.SetSpeed(speed);
    }
    ForEachRetainedPlayer([&](IMRVFilePlayer& player) { player.SetSpeed(speed); });
    return kOk;
}

int IMRVFilePlayerThread::SetDirection(int direction)
{
    if (TestFlag(kPlayerSynchronised)) {
        CKXGuard guard(m_stateLock);
        m_clock.SetDirection(direction);
    }
    ForEachRetainedPlayer([&](IMRVFilePlayer& player) { player.SetDirection(direction); });
    return kOk;
}

int IMRVFilePlayerThread::Pause()
{
    if (TestFlag(kPlayerSynchronised))
        m_flags.SetFlag(kPlayerPaused);
    ForEachRetainedPlayer(&IMRVFilePlayer::Pause);
    return kOk;
}

int IMRVFilePlayerThread::Resume()
{
    if (TestFlag(kPlayerSynchronised))
        m_flags.ClearFlag(kPlayerPaused);
    ForEachRetainedPlayer(&IMRVFilePlayer::Resume);
    return kOk;
}

int IMRVFilePlayerThread::GetSpeed() const
{
    CKXGuard guard(m_stateLock);
    return m_clock.GetSpeed();
}

bool IMRVFilePlayerThread::IsAhead(const CKXTime& frameTime, bool forward) const
{
    CKXGuard guard(m_stateLock);
    return TestFlag(kPlayerSynchronised) && (m_isSeeking || m_clock.IsAhead(frameTime, forward));
}

void IMRVFilePlayerThread::ResetClockBase()
{
    CKXGuard guard(m_stateLock);
    m_clock.ResetBase();
}

// The players' steps keep the passes coming while there is something to play.
void IMRVFilePlayerThread::OnClock(const CKXMessageT* message, uint64_t, int*)
{
    if (message)
        return;

    const bool isSynchronised = TestFlag(kPlayerSynchronised);
    MRVPlayPosition slowest;
    ForEachRetainedPlayer([&](IMRVFilePlayer& player) {
        if (!isSynchronised || !player.CheckProgress())
            player.ReportPosition(slowest);
        // A stalled player only leaves the clock alone. Between two files it has no reader and so counts as stalled:
        // skipping its files too would keep it from ever opening the next one.
        player.AdvanceFiles();
    });

    CKXGuard guard(m_stateLock);
    if (isSynchronised && TestFlag(kPlayerSynchronised))
        m_clock.Advance(slowest, TestFlag(kPlayerPaused), KX_GetTickUs());
}

int IMRVFilePlayerThread_GetFlags(IMRVFilePlayerThread* group, uint32_t* flags)
{
    if (!group)
        return kNullObject;
    if (!flags)
        return kBadArgument;
    *flags = group->GetFlags();
    return kOk;
}
