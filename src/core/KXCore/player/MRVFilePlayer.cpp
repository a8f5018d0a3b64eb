/*
 * Plays recorded files, from a single URL or from a playlist. On the worker, WorkerStep fetches
 * one packet at a time; sound and smart packets pass at once, while a video frame waits in
 * m_pending until the decoder, a seek, a pause, the group's clock and the pacer let it go. The
 * group's pass checks separately for stalls, collects positions and moves on to the next file.
 * Moves that the playlist decides go through Follow, which drops pending frames, sets the position
 * and restarts play. m_lock guards this state, and callers may nest it.
 */
#include "KXCore/player/MRVFilePlayer.h"

#include "KXMedia/Forward.h"
#include "KXMedia/KXMsg.h"
#include "KXMedia/KXTimeRange.h"

namespace {

constexpr uint32_t kStallMs = 1500;
// As the wait of a step: the worker's default of 100 ms, its longest sleep. Whatever gives the step work again wakes
// the worker sooner.
constexpr int kUntilWoken = IMRVDecoderThread::kDefaultWait;

bool IsOnDisk(const CKXFileDesc& file)
{
    const CKXUrl url(file.m_uri);
    return url.HasScheme("filer") || url.HasScheme("kxfs");
}

} // namespace

IMRVFilePlayer::IMRVFilePlayer(std::shared_ptr<MRVGroupCore> group, std::shared_ptr<IMRVDecoderThread> worker)
    : IMRVDecoder(std::move(worker)), m_group(std::move(group)), m_playlist([this] { return NewReader(); })
{
}

// The order counts: LeaveGroup drops the decoder and the readers first, because Shutdown keeps
// other threads out only once the source is gone too.
void IMRVFilePlayer::FinalRelease()
{
    m_group->Remove(this);
    LeaveGroup();
    Shutdown();
    delete this;
}

// Both are needed: Close leaves kPlayerPlaying and the decoder as they are, and Stop leaves the
// opened files.
void IMRVFilePlayer::LeaveGroup()
{
    Stop();
    Close();
}

// The files

int IMRVFilePlayer::OpenFile(const char* url)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    // Close takes m_lock again on this thread, so the lock has to be recursive; what it tells
    // joins the events of this outer guard.
    Close();
    m_singleReader = NewReader();
    m_singleReader->SetUrl(url);
    m_singleReader->Start();
    m_playlist.SetMode(kPlaySingleUrl);
    m_flags.SetFlag(kPlayerOpened);
    return kOk;
}

int IMRVFilePlayer::OpenFileList(const CKXFileDescList* files)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    Close();
    // An empty or null list succeeds but leaves the player closed: without kPlayerOpened, Play and
    // AddFileList answer kWrongState.
    if (!files || !files->GetHead())
        return kOk;

    m_playlist.Assign(*files);
    // A player that is playing waits for a seek, as a new one does.
    SetStatus(kViewConnecting);
    m_flags.SetFlag(kPlayerOpened);
    return kOk;
}

int IMRVFilePlayer::Close()
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    m_flags.ClearFlag(kPlayerOpened);
    m_playlist.Clear();
    m_singleReader.Reset();
    ClearPending();
    m_position = {};
    m_afterSeek = false;
    return kOk;
}

int IMRVFilePlayer::AddFileList(const CKXFileDescList* files)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!m_flags.TestFlag(kPlayerOpened))
        return kWrongState;
    if (!files)
        return kBadArgument;

    m_playlist.Add(*files);
    return kOk;
}

int IMRVFilePlayer::RemoveFileList(const CKXFileDescList* files)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!m_flags.TestFlag(kPlayerOpened))
        return kWrongState;
    if (!files)
        return kBadArgument;

    // Follow's kFailed, for a move that stayed or ran to the end, says nothing about the removal,
    // so it is not passed on.
    Follow(m_playlist.Remove(*files));
    return kOk;
}

int IMRVFilePlayer::GetTimeRanges(CKXTimeRangeList* ranges)
{
    if (!ranges)
        return kBadArgument;

    const MRVEventGuard guard = HoldEvents(m_lock);
    ranges->Clear();
    return m_playlist.Files().ToTimeRanges(ranges);
}

// Playing

int IMRVFilePlayer::Play()
{
    if (m_group->IsClosed())
        return kWrongState;
    if (HasVideoConsumer())
        CreateVideoDecoder();
    AttachStep();

    const MRVEventGuard guard = HoldEvents(m_lock);
    // Reaching the end sets kPlayerEnded without clearing kPlayerPlaying, so Play is refused until
    // Stop has cleared both.
    if (!m_flags.TestFlag(kPlayerOpened) || m_flags.TestFlag(kPlayerPlaying) || m_flags.TestFlag(kPlayerEnded))
        return kWrongState;
    SetStatus(kViewConnecting);
    StartPlay(true);
    return kOk;
}

// A view that was hidden when it started needs its decoder now.
int IMRVFilePlayer::StartDelivery()
{
    return IsPlaying() && HasVideoConsumer() ? CreateVideoDecoder() : kOk;
}

int IMRVFilePlayer::Stop()
{
    // Done before the lock is taken, since it detaches the step, and WorkerStep takes m_lock
    // itself.
    DestroyVideoDecoder();

    const MRVEventGuard guard = HoldEvents(m_lock);
    m_flags.ClearFlag(kPlayerPlaying);
    m_flags.ClearFlag(kPlayerEnded);
    m_playlist.CloseReader();
    ClearPending();
    m_position = {};
    return kOk;
}

int IMRVFilePlayer::Pause()
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    // Without a video decoder PlayNext drops the packets unpaced, so only the reader can be
    // paused. With one, a second Pause resumes.
    if (!VideoDecoder())
        return ForwardTo(Reader(), &IMRVFileReader::Pause);
    if (m_flags.TestFlag(kPlayerPaused))
        return Resume();

    m_flags.SetFlag(kPlayerPaused);
    m_pacer.Restart();
    return kOk;
}

int IMRVFilePlayer::Resume()
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!VideoDecoder())
        return ForwardTo(Reader(), &IMRVFileReader::Resume);

    m_flags.ClearFlag(kPlayerPaused);
    // A paused step may be sleeping for kUntilWoken, and would otherwise take up to 100 ms to go
    // on.
    Wake();
    return kOk;
}

// Leaves a request that StepHold clears once it has shown a fitting frame. The pause flag stays
// set, so play stands still again after that frame.
int IMRVFilePlayer::Hold(MRVPlayerFlag step)
{
    m_flags.SetFlag(kPlayerPaused);
    m_flags.SetFlag(step);
    Wake();
    return kOk;
}

int IMRVFilePlayer::SetSpeed(int speed)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (speed != m_playlist.Speed()) {
        m_playlist.SetSpeed(speed);
        m_pacer.Restart();
    }
    return kOk;
}

int IMRVFilePlayer::SetDirection(int direction)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    m_playlist.SetDirection(direction);
    const CKXTime time = m_position.time;
    // Forced, because the target is the present position and Seek would take a distance of 0
    // seconds as already reached. While nothing plays the seek is refused, but the direction is
    // stored all the same.
    Seek(&time, true);
    return kOk;
}

int IMRVFilePlayer::SetPlayMode(int mode)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    m_playlist.SetMode(mode);
    return kOk;
}

bool IMRVFilePlayer::IsSynchronised() const
{
    return m_group->TestFlag(kPlayerSynchronised);
}

// A view that is paused by itself stands still in a synchronised panel too, and one whose group is paused stands still
// whatever its own pause says.
bool IMRVFilePlayer::IsPaused() const
{
    return m_flags.TestFlag(kPlayerPaused) || (IsSynchronised() && m_group->TestFlag(kPlayerPaused));
}

bool IMRVFilePlayer::IsPausedAlone() const
{
    return m_flags.TestFlag(kPlayerPaused) && IsSynchronised() && !m_group->TestFlag(kPlayerPaused);
}

int IMRVFilePlayer::GetSpeed() const
{
    return IsSynchronised() ? m_group->GetSpeed() : m_playlist.Speed();
}

int IMRVFilePlayer::GetBitRate(uint64_t& rate)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    rate = Reader() ? Reader()->GetRecvBitRate() : 0;
    return kOk;
}

int IMRVFilePlayer::GetCurrentTime(CKXTime& time)
{
    time = FrameTime();
    return kOk;
}

int IMRVFilePlayer::GetProgress(float& ratio)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!m_flags.TestFlag(kPlayerPlaying))
        return kWrongState;
    if (!Reader())
        return kFailed;

    uint64_t length = 0;
    Reader()->GetLength(length);
    // 250 frames of 1000 give 0.25. A length of 0 gives 0 instead of a division by zero, and a
    // count beyond the length is capped at 1.
    ratio = length ? std::min(float(m_frameCount) / float(length), 1.0f) : 0;
    return kOk;
}

int IMRVFilePlayer::SetBitrate(int value, int second)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    return ForwardTo(Reader(), &IMRVFileReader::SetBitrate, value, second);
}

int IMRVFilePlayer::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    // The reader in use gets the keys now; readers made later get theirs in NewReader.
    ForwardTo(Reader(), &IMRVFileReader::SetKeys, encrypt, decrypt, media);
    return IMRVDecoder::SetCredentials(encrypt, decrypt, media);
}

int IMRVFilePlayer::DescribeFile(const char* url, KXRecordTarget& file)
{
    const CKXTime now = CKXTime::NowLocal();
    // A lock of its own, so that the video decoder's thread need not wait for a step that holds
    // m_lock.
    CKXGuard guard(m_playingFileLock);
    return url ? KX_BuildLocalFileName(m_playingFile, url, &now, nullptr, file.path) : kBadArgument;
}

// Moving about

KXPtr<IMRVFileReader> IMRVFilePlayer::NewReader()
{
    KXPtr<IMRVFileReader> reader = KXMake<IMRVFileReader>();
    Keys().GiveTo(*reader);
    Subscribe(*reader);
    return reader;
}

void IMRVFilePlayer::ClearPending()
{
    m_pending.Clear();
    m_pacer.Restart();
}

void IMRVFilePlayer::StartPlay(bool notify)
{
    m_flags.ClearFlag(kPlayerEnded);
    m_flags.ClearFlag(kPlayerPaused);
    m_flags.SetFlag(kPlayerPlaying);
    m_pacer.Restart();
    // Until a frame has been shown, GetCurrentTime answers with the target of the move.
    SetFrameTime(m_position.time);

    // A device says by itself that it has started.
    if (notify && Reader() && IsOnDisk(*Reader()->GetFileDesc()))
        TellFileStarted(*Reader()->GetFileDesc());
    Wake();
}

// Carries out what the playlist has decided. kOk means that play goes on in a file; staying and
// reaching the end both give kFailed.
int IMRVFilePlayer::Follow(const MRVPlaylist::Move& move)
{
    using Move = MRVPlaylist::Move;
    if (move.outcome == Move::kStayed)
        return kFailed;

    ClearPending();
    m_position = {.time = move.time};
    if (move.outcome == Move::kToEnd) {
        // A repeating list gets neither the flag nor the stopped status, so a later pass of the
        // group can ask the playlist to advance again.
        if (m_playlist.Mode() != kPlayRepeatList) {
            m_flags.SetFlag(kPlayerEnded);
            SetStatus(kViewStopped, move.error);
        }
        return kFailed;
    }

    if (move.outcome == Move::kToFile) {
        m_frameCount = 0;
        // The count belonged to another reader; if the new one happened to reach the same number,
        // CheckProgress would take it for a stall.
        m_lastRecvCount = 0;
        CKXGuard guard(m_playingFileLock);
        m_playingFile.CopyFrom(*Reader()->GetFileDesc());
    }
    m_afterSeek = true;
    StartPlay(move.outcome == Move::kToFile);
    return kOk;
}

int IMRVFilePlayer::Seek(const CKXTime* time, bool force)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!IsPlaying())
        return kWrongState;
    // A seek starts a fresh period of 1500 ms, so the silence before it is not held against the
    // reader.
    m_stallWatch.Set(kStallMs);
    m_stalled = false;

    const bool hasTime = time && time->IsSet();
    // From 10:00:05, an unforced seek to 10:00:06 does nothing and one to 10:00:07 moves. Without
    // a time, a player that has a position stays there, and one that has none starts from time 0.
    if (m_position.time.IsSet() && (!hasTime || (!force && std::abs(time->DiffSeconds(m_position.time)) <= 1)))
        return kOk;
    return Follow(m_playlist.Seek(hasTime ? *time : CKXTime::FromPacked(0), force));
}

int IMRVFilePlayer::SeekRatio(float ratio)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!m_flags.TestFlag(kPlayerOpened))
        return kWrongState;

    uint64_t length = 0;
    ForwardTo(Reader(), &IMRVFileReader::GetLength, length);
    // The range is tested in the negative so that a NaN ratio fails too.
    if (length == 0 || !(ratio >= 0 && ratio <= 1) || Reader()->SeekRatio(ratio) != kOk)
        return kFailed;

    // Of 1000 frames, 0.25 gives 250 and 1.0 gives 999, the last index. The subtraction cannot
    // wrap, as a length of 0 has been refused.
    m_frameCount = std::min(uint64_t(double(length) * ratio), length - 1);
    // There is no target time to approach here; the first frame played sets the position.
    m_afterSeek = false;
    ClearPending();
    m_group->ResetBase();
    StartPlay(true);
    return kOk;
}

int IMRVFilePlayer::SkipFile(bool forward)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    return IsPlaying() ? Follow(m_playlist.Skip(forward)) : kWrongState;
}

int IMRVFilePlayer::SwitchFile(const CKXFileDesc* file)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!IsPlaying())
        return kWrongState;
    return file ? Follow(m_playlist.Switch(*file)) : kBadArgument;
}

// The group's pass

bool IMRVFilePlayer::CheckProgress()
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    if (!m_stallWatch.IsExpired(true))
        return m_stalled;
    if (!Reader())
        return m_stalled = true;

    const uint64_t count = Reader()->GetRecvCount();
    const bool hasMoved = std::exchange(m_lastRecvCount, count) != count;
    return m_stalled = !hasMoved && !Reader()->IsEnd() && !Reader()->TestState(kStreamPaused);
}

void IMRVFilePlayer::ReportPosition(MRVPlayPosition& slowest)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    // The others play on while a view stands still by itself.
    if (!IsActive() || Status() == kViewConnecting || !m_position.time.IsSet() || IsPausedAlone())
        return;
    // Forward, 10:00:03 replaces 10:00:05 as the slowest; backward, the later time is the one that
    // lags.
    if (!slowest.time.IsSet() || (IsForward() ? m_position.time < slowest.time : m_position.time > slowest.time))
        slowest = m_position;
}

void IMRVFilePlayer::AdvanceFiles()
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    // Comes before the checks below, so that readers are throttled even when there is no file to
    // move on from.
    for (IMRVFileReader* reader : {Reader().Get(), m_singleReader.Get()}) {
        if (reader)
            reader->Throttle();
    }
    if (!IsActive() || m_playlist.Mode() == kPlaySingleUrl || Status() == kViewConnecting ||
        (Reader() && !IsFileOver()))
        return;

    // Playing on into the next file resumes nothing: a step across the end stays paused.
    const bool wasPaused = m_flags.TestFlag(kPlayerPaused);
    const MRVPlaylist::Move move = m_playlist.Advance();
    Follow(move);
    if (wasPaused)
        m_flags.SetFlag(kPlayerPaused);
    if (m_flags.TestFlag(kPlayerEnded)) {
        CKXMsg message(move.error);
        message.SetFlag(kPlayerEnded);
        OnStreamEvent(this, KXEvent::PlaybackEnded, &message, 0);
    }
}

bool IMRVFilePlayer::IsFileOver() const
{
    const CKXFileDesc& file = *Reader()->GetFileDesc();
    // All three are needed: after the transfer has ended and the reader is drained, the last frame
    // may still be waiting in m_pending for its time.
    const bool isUsedUp = Reader()->IsEnd() && Reader()->IsDrained() && !m_pending.Current();
    if (!IsForward())
        return isUsedUp || m_position.time <= file.m_start;

    // The last file of a device may still be growing, so there the play also ends where the file did when it was
    // found; a device says so by ending the transfer there, and one whose last frame comes a little earlier says so
    // too.
    const bool mayGrow =
        !m_playlist.Files().GetNext(&file) && !Reader()->IsLocal() && !Reader()->IsRtsp() && VideoDecoder();
    return isUsedUp || (mayGrow && m_position.time.GetPacked() >= file.m_end.GetPacked());
}

// The step

void IMRVFilePlayer::WorkerStep(int& wait)
{
    const MRVEventGuard guard = HoldEvents(m_lock);
    const KXPtr<IMRVFileReader> reader = m_playlist.Mode() == kPlaySingleUrl ? m_singleReader : Reader();
    if (!IsActive() || !reader)
        return;

    wait = std::min(wait, PlayNext(*reader));
    // While the source delivers, it has to be watched and throttled.
    if (!reader->IsEnd() && !reader->TestState(kStreamPaused))
        wait = std::min(wait, kPollMs);
}

// Handles at most one packet and returns the wait in ms: 0 to go on at once, kPollMs to look again
// soon, kUntilWoken when something else will wake the worker.
int IMRVFilePlayer::PlayNext(IMRVFileReader& reader)
{
    const MRVPendingFrames::Fetch fetched = m_pending.ReadNext(reader, IsForward());
    if (fetched == MRVPendingFrames::Fetch::Skipped)
        return 0;
    // The end of a file of the list is dealt with in the next pass.
    if (fetched == MRVPendingFrames::Fetch::Starved)
        return m_playlist.Mode() == kPlaySingleUrl && reader.IsEnd() && reader.IsDrained() ? kUntilWoken : kPollMs;

    const KXPtr<IKXDecoderVideo> decoder = VideoDecoder();
    if (!decoder) {
        ClearPending();
        return 0;
    }
    // Retained, because Take removes the packet from m_pending while it is still being used here.
    const KXPtr<CPacket> packet = KXRetain(m_pending.Current());
    if (reader.IsFrame(*packet))
        return StepVideo(*decoder, *packet);

    m_pending.Take();
    if (packet->IsSmartFrame()) {
        Record(*packet);
        decoder->Decode(packet.Get(), true);
    } else if (packet->IsAudioFrame()) {
        Record(*packet);
        // Sound has no pacing of its own; it only keeps its place behind the video frames that
        // wait. The recorder gets it at any speed and in a pause.
        if (IsNormalSpeed(GetSpeed()) && !IsPaused())
            PlayAudio(*packet);
    }
    return 0;
}

// The frame stays in m_pending until a branch takes it, so after a returned wait the next pass
// tries the same frame again.
int IMRVFilePlayer::StepVideo(IKXDecoderVideo& decoder, const CPacket& frame)
{
    if (WakeWhenReady(decoder))
        return kUntilWoken;
    if (m_afterSeek && ApproachTarget(decoder, frame))
        return 0;
    // Kept frames only feed the decoder here: they are not paced, counted or recorded, and leave
    // the position alone.
    if (m_pending.IsCurrentKept()) {
        decoder.Decode(m_pending.Take().Get(), false);
        return 0;
    }

    if (Lead(frame) < 0 || frame.GetFrameRate() != m_frameRate)
        m_pacer.Restart();
    // A step is asked for by hand, and shows its frame even while the group's clock stands still.
    if (StepHold(decoder, frame))
        return 0;
    if (m_group->IsAhead(frame.GetTime(), IsForward())) {
        m_pacer.Restart();
        return kPollMs;
    }
    if (IsPaused())
        return kUntilWoken;

    const uint64_t now = KX_GetTickUs();
    // Rounded up, so that 1 µs left gives 1 ms and not a busy pass of 0; 3200 µs give 4 ms, and
    // 20000 µs are capped at 5.
    if (const uint64_t remaining = m_pacer.TimeUntilDue(frame, GetSpeed(), now))
        return int(std::min<uint64_t>((remaining + 999) / 1000, kPollMs));
    m_pacer.OnShown(frame, IsForward() && Reader() && Reader()->IsLocal(), now);
    PlayVideo(decoder);
    return 0;
}

// True when the frame has been used up. With a forward target of 10:00:10, a key frame of 10:00:08
// is played and the approach goes on; one of 10:00:12 ends it, becomes the position and is then
// paced normally. Other frames are dropped, and so are key frames short of the target when playing
// backward.
bool IMRVFilePlayer::ApproachTarget(IKXDecoderVideo& decoder, const CPacket& frame)
{
    const bool isBeforeTarget = Lead(frame) < 0;
    if (!frame.IsKeyKind() || (isBeforeTarget && !IsForward())) {
        m_pending.Take();
        return true;
    }
    if (isBeforeTarget) {
        PlayVideo(decoder);
        return true;
    }

    m_afterSeek = false;
    if (!m_pending.IsCurrentKept())
        m_position.time = frame.GetTime();
    m_group->ResetBase();
    return false;
}

bool IMRVFilePlayer::StepHold(IKXDecoderVideo& decoder, const CPacket& frame)
{
    for (const MRVPlayerFlag hold : {kPlayerStepFrame, kPlayerStepKeyB, kPlayerStepKeyC}) {
        if (!m_flags.TestFlag(hold))
            continue;

        if (hold == kPlayerStepFrame || frame.IsKeyKind()) {
            m_flags.ClearFlag(hold);
            PlayVideo(decoder);
        } else {
            // A step to a key frame passes over one frame per pass with its flag still set; the
            // skipped frames count towards GetProgress.
            m_pending.Take();
            ++m_frameCount;
        }
        m_pacer.Restart();
        return true;
    }
    return false;
}

void IMRVFilePlayer::PlayVideo(IKXDecoderVideo& decoder)
{
    const KXPtr<CPacket> frame = m_pending.Take();
    // During an approach the position is the target itself. Overwriting it would make the next key
    // frame seem to have reached it.
    if (!m_afterSeek)
        m_position.time = frame->GetTime();
    m_position.shownTick = KX_GetTickUs();
    m_frameRate = frame->GetFrameRate();
    ++m_frameCount;

    // The packets of a short local file have all arrived before it is said to have started.
    OnPacketArrived();
    Record(*frame);
    decoder.Decode(frame.Get(), true);
    m_pending.RefeedKeptAfter(*frame);
}

// How many ms the frame lies ahead in the playing direction. From 10:00:10, a frame of 10:00:08
// gives -2000 forward and 2000 backward. Without a position it is 0, so no frame counts as behind.
int64_t IMRVFilePlayer::Lead(const CPacket& frame) const
{
    if (!m_position.time.IsSet())
        return 0;
    return CKXTime::DiffMilliseconds(frame.GetTime(), m_position.time) * (IsForward() ? 1 : -1);
}
