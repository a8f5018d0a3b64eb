#pragma once

#include "KXCore/player/MRVDecoder.h"
#include "KXCore/player/MRVFramePacer.h"
#include "KXCore/player/MRVGroupCore.h"
#include "KXCore/player/MRVPendingFrames.h"
#include "KXCore/player/MRVPlayClock.h"
#include "KXCore/player/MRVPlaylist.h"

// Plays a list of record files, or one file by its URL, in one view. Its group makes it, and runs its steps.
class IMRVFilePlayer final : public IMRVDecoder {
public:
    IMRVFilePlayer(std::shared_ptr<MRVGroupCore> group, std::shared_ptr<IMRVDecoderThread> worker);

    int OpenFile(const char* url) override;
    int OpenFileList(const CKXFileDescList* files) override;
    int AddFileList(const CKXFileDescList* files) override;
    int RemoveFileList(const CKXFileDescList* files) override;
    int GetTimeRanges(CKXTimeRangeList* ranges) override;
    int Close() override;

    // kWrongState while playing or ended: after the end it takes a Stop or a Seek.
    int Play() override;
    int Stop() override;
    int Pause() override;
    int Resume() override;
    int SetHoldA() override { return Hold(kPlayerStepFrame); }
    int SetHoldB() override { return Hold(kPlayerStepKeyB); }
    int SetHoldC() override { return Hold(kPlayerStepKeyC); }
    int SetSpeed(int speed) override;
    int SetDirection(int direction) override;
    int SetPlayMode(int mode) override;

    // Unless forced, a time within a second of the play time does nothing.
    int Seek(const CKXTime* time, bool force) override;
    int SeekRatio(float ratio) override;
    int NextFile() override { return SkipFile(true); }
    int PrevFile() override { return SkipFile(false); }
    int SwitchFile(const CKXFileDesc* file) override;

    int GetBitRate(uint64_t& rate) override;
    int GetCurrentTime(CKXTime& time) override;
    int GetProgress(float& ratio) override;
    int SetBitrate(int value, int second) override;
    int SetCredentials(const char* encrypt, const char* decrypt, const char* media) override;

    // For the group, on every pass. True when the source has stalled, so that the clock should not wait for it.
    bool CheckProgress();
    // Replaces the position when this player is further behind.
    void ReportPosition(MRVPlayPosition& slowest);
    // Throttles the reader, and goes on to the next file when this one is over.
    void AdvanceFiles();
    // The group is going: the player stops and closes, and plays no more.
    void LeaveGroup();

private:
    void FinalRelease() override;
    int DescribeFile(const char* url, KXRecordTarget& file) override;
    int StartDelivery() override;

    bool IsPlaying() const { return m_flags.TestFlag(kPlayerOpened) && m_flags.TestFlag(kPlayerPlaying); }
    bool IsActive() const { return IsPlaying() && !m_flags.TestFlag(kPlayerEnded); }
    bool IsForward() const { return m_playlist.IsForward(); }
    bool IsSynchronised() const;
    // By itself, or with its synchronised group.
    bool IsPaused() const override;
    // Paused by itself while its group plays synchronised.
    bool IsPausedAlone() const;
    int GetSpeed() const;
    int Hold(MRVPlayerFlag step);

    // From here on, all is under the player lock. Moving about:
    KXPtr<IMRVFileReader> NewReader();
    const KXPtr<IMRVFileReader>& Reader() const { return m_playlist.Reader(); }
    // Plays on from where the playlist has moved to; kFailed when that is nowhere.
    int Follow(const MRVPlaylist::Move& move);
    void ClearPending();
    void StartPlay(bool notify);
    int SkipFile(bool forward);
    bool IsFileOver() const;

    void WorkerStep(int& wait) override;
    // These two give the milliseconds until it is worth calling them again.
    int PlayNext(IMRVFileReader& reader);
    int StepVideo(IKXDecoderVideo& decoder, const CPacket& frame);
    // True when the frame is dealt with on the way to a seek's target.
    bool ApproachTarget(IKXDecoderVideo& decoder, const CPacket& frame);
    // True when a hold has taken the frame.
    bool StepHold(IKXDecoderVideo& decoder, const CPacket& frame);
    void PlayVideo(IKXDecoderVideo& decoder);
    // How far the frame is from the play time, in the play direction.
    int64_t Lead(const CPacket& frame) const;

    // Kept after the group has gone, which then no longer synchronises the player.
    const std::shared_ptr<MRVGroupCore> m_group;

    // For DescribeFile, which runs on a thread that the holder of the player lock may be waiting for.
    CKXMutex m_playingFileLock;
    CKXFileDesc m_playingFile;

    // Guards the rest. The readers' callbacks never take it. Taken through HoldEvents, so that what the player tells
    // under it reaches the subscribers once it is released.
    CKXMutex m_lock;
    MRVPlaylist m_playlist;
    KXPtr<IMRVFileReader> m_singleReader; // on the URL of OpenFile

    MRVPendingFrames m_pending;
    MRVFramePacer m_pacer;
    MRVPlayPosition m_position; // its time is the target while a seek is under way
    bool m_afterSeek = false;
    uint64_t m_frameCount = 0; // of this file
    float m_frameRate = 25;

    CKXTimeout m_stallWatch; // armed by the first Seek
    uint64_t m_lastRecvCount = 0;
    bool m_stalled = false;
};
