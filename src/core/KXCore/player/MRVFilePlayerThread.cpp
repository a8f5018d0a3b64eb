#include "KXCore/player/MRVFilePlayerThread.h"

#include "KXCore/player/MRVFilePlayer.h"

#include <algorithm>

namespace {

constexpr size_t kDefaultSlotCount = 16;

using Players = std::vector<KXPtr<IMRVFilePlayer>>;

bool Holds(const Players& players, const IMRVFilePlayer& player)
{
    return std::any_of(players.begin(), players.end(),
                       [&](const KXPtr<IMRVFilePlayer>& held) { return held.Get() == &player; });
}

} // namespace

IMRVFilePlayerThread::IMRVFilePlayerThread(size_t slotCount)
    : m_core(std::make_shared<MRVGroupCore>(slotCount ? slotCount : kDefaultSlotCount)),
      m_worker(std::make_shared<IMRVDecoderThread>("IMRVFilePlayerThread", 0, kLevelPool))
{
    // As the first attachment it runs before the players in every pass.
    m_worker->Attach(this, KXCallback<&IMRVFilePlayerThread::OnClock>);
}

IMRVFilePlayerThread::~IMRVFilePlayerThread()
{
    m_worker->Detach(this, KXCallback<&IMRVFilePlayerThread::OnClock>);
    for (KXPtr<IMRVFilePlayer>& player : m_core->Close()) {
        player->LeaveGroup();
        player.Reset();
    }
}

KXPtr<IMRVFilePlayer> IMRVFilePlayerThread::CreatePlayer()
{
    return m_core->PlaceNew([this] { return KXMake<IMRVFilePlayer>(m_core, m_worker); });
}

void IMRVFilePlayerThread::ForEachRetainedPlayer(const std::function<void(IMRVFilePlayer&)>& action)
{
    for (KXPtr<IMRVFilePlayer>& player : m_core->Retain()) {
        action(*player);
        // The last reference may be this one, and the player then goes here, with no lock held for its removal.
        player.Reset();
    }
}

int IMRVFilePlayerThread::SetSync(const CKXTime* time, bool on)
{
    const CKXTime start = time ? *time : CKXTime::FromPacked(0);
    m_calls.Run([this, start, on] {
        if (on) {
            m_core->SetFlag(kPlayerSynchronised);
            SeekEveryPlayer(start);
        } else {
            m_core->ClearFlag(kPlayerSynchronised);
            m_core->Clear();
        }
    });
    return kOk;
}

int IMRVFilePlayerThread::SeekAll(const CKXTime& time)
{
    m_calls.Run([this, time] { SeekEveryPlayer(time); });
    return kOk;
}

// Every player is stopped before the clock moves, and started and sought after it. A player that joins meanwhile may
// have played by the old clock, so it is stopped first too; the seek is over when a look at the slots finds no player
// that it has not sought.
void IMRVFilePlayerThread::SeekEveryPlayer(const CKXTime& time)
{
    const Players stopped = m_core->Retain();
    for (const KXPtr<IMRVFilePlayer>& player : stopped)
        player->Stop();
    m_core->BeginSeek(time);

    Players sought;
    MRVPlayPosition slowest;
    for (Players present = m_core->Retain();; present = m_core->Retain()) {
        std::erase_if(present, [&](const KXPtr<IMRVFilePlayer>& player) { return Holds(sought, *player); });
        if (present.empty())
            break;
        for (KXPtr<IMRVFilePlayer>& player : present) {
            if (!Holds(stopped, *player))
                player->Stop();
            player->Play();
            player->Seek(&time, false);
            player->ReportPosition(slowest);
            sought.push_back(std::move(player));
        }
    }
    m_core->EndSeek(time, slowest);
    m_core->ClearFlag(kPlayerPaused);
    // The last references may be these, and their players then go here.
}

int IMRVFilePlayerThread::SetSpeed(int speed)
{
    m_calls.Run([this, speed] {
        if (TestFlag(kPlayerSynchronised))
            m_core->SetSpeed(speed);
        ForEachRetainedPlayer([&](IMRVFilePlayer& player) { player.SetSpeed(speed); });
    });
    return kOk;
}

int IMRVFilePlayerThread::SetDirection(int direction)
{
    m_calls.Run([this, direction] {
        if (TestFlag(kPlayerSynchronised))
            m_core->SetDirection(direction);
        ForEachRetainedPlayer([&](IMRVFilePlayer& player) { player.SetDirection(direction); });
    });
    return kOk;
}

int IMRVFilePlayerThread::Pause()
{
    m_calls.Run([this] {
        if (TestFlag(kPlayerSynchronised))
            m_core->SetFlag(kPlayerPaused);
        ForEachRetainedPlayer(&IMRVFilePlayer::Pause);
    });
    return kOk;
}

int IMRVFilePlayerThread::Resume()
{
    m_calls.Run([this] {
        if (TestFlag(kPlayerSynchronised))
            m_core->ClearFlag(kPlayerPaused);
        ForEachRetainedPlayer(&IMRVFilePlayer::Resume);
    });
    return kOk;
}

// The players' steps keep the passes coming while there is something to play.
void IMRVFilePlayerThread::OnClock(const CKXMessageT* message, uint64_t, int*)
{
    if (message)
        return;

    const bool isSynchronised = TestFlag(kPlayerSynchronised);
    const uint64_t ticket = m_core->PassTicket();
    MRVPlayPosition slowest;
    ForEachRetainedPlayer([&](IMRVFilePlayer& player) {
        if (!isSynchronised || !player.CheckProgress())
            player.ReportPosition(slowest);
        // A stalled player only leaves the clock alone. Between two files it has no reader and so counts as stalled:
        // skipping its files too would keep it from ever opening the next one.
        player.AdvanceFiles();
    });
    if (isSynchronised)
        m_core->Advance(slowest, ticket);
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
