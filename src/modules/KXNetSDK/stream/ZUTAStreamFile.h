#pragma once

#include "KXNetSDK/device/LoginTask.h"
#include "KXNetSDK/manager/ZUTAManager.h"
#include "KXNetSDK/session/SessionSlot.h"
#include "KXNetSDK/stream/ResumePoint.h"
#include "KXNetSDK/stream/ZUTAStreamBase.h"

// Plays or downloads one recording or stored picture of a device. Opening starts nothing: Start and Seek do, and so
// does the end of a login that was under way. One thread at a time opens and closes it.
//
// Events: SourceStarted; PacketReceived; Progress, with a CKXMsg of the total and the reached kilobytes; EndOfFile,
// with the last of those two as data and param. A start that fails gives EndOfFile and then SourceFailed, and GetError
// has the reason before either. A play whose link is lost goes on once the device is back, with the frame after the
// last one that it delivered; one that cannot go on although the device is there fails.
class IZUTAStreamFile final : public IZUTAStreamBase {
public:
    explicit IZUTAStreamFile(ZUTAManagerPtr manager) : m_manager(std::move(manager)) {}

    int Open(const CKXUrl& url) override;
    int Start() override { return OnStart(); }
    int Stop() override { return OnStop(); }
    int Close() override;
    // Both count for the next Open. Any option but 0 asks for a login of its own: one login plays only one file of a
    // channel at a time.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    int SetOption(int value) override;

    int Pause() override;
    int Resume() override;
    bool IsPaused() override { return TestState(kStreamPaused); }
    int SetDirection(int direction, int speed) override;
    int SetSpeed(int direction, int speed) override { return SetDirection(direction, speed); }
    // Plays from there to the file's end, or backward to its start.
    int Seek(const CKXTime& time) override;
    // The number of frames received.
    int GetPosition(uint64_t& position) override;

    // The device calls these when a login ends.
    int OnStart();
    void OnLoginFailed(int error);
    // Ends the library's play. One that was running goes on at the next login with the frame after the last one that it
    // delivered, and keeps its pause; an ended one waits for a seek.
    void OnLinkAbandoned();

private:
    // How a start has ended. It is told without the mutex, since subscribers may call the adapter.
    struct Outcome {
        int result = kOk;
        std::optional<int> failure;
    };

    void FinalRelease() override;
    int OnStop();
    Outcome StartLocked();
    // The library's play waits for the device, so it is made on the device's task, without the mutex, for a ticket.
    void StartPlay(int ticket, SdkHandle login, DvrRecordFileInfo file);
    Outcome TakePlay(SdkHandle play, int error);
    // Whether a callback of the library comes from the current play, or from the one now being made.
    bool IsCurrent(SdkHandle play) const;
    Outcome StartSession();
    Outcome SeekSession(const CKXTime& time);
    void OnSessionEvent(void* sender, KXEvent code, void* data, intptr_t param);
    Outcome Fail(int result, int error);
    void ResumeFromLastFrame();
    // On m_resumeTask, after a link has been lost or has come back.
    void ResumeAfterCut();
    int Tell(Outcome outcome);
    void AnnounceStart();
    void Notify(KXEvent code, int value);

    static void OnProgress(SdkHandle play, int totalKb, int reachedKb, void* user);
    static void OnPlayBackData(SdkHandle play, int kind, const uint8_t* data, int length, void* user);
    bool OnFrame(ByteSpan frame);
    bool OnPicture(ByteSpan jpeg);
    void OnDeviceEvent(void* sender, KXEvent code, void* data, intptr_t param);

    const ZUTAManagerPtr m_manager;

    // Under m_mutex. The callbacks of library and session never take it, as stopping waits for them.
    ZUTADevicePtr m_device;
    StreamKeys m_keys;
    bool m_wantsOwnDevice = false;
    CKXTime m_fileStart = CKXTime::FromPacked(0);
    CKXTime m_fileEnd = CKXTime::FromPacked(0);
    // Its times are those of the part to play.
    DvrRecordFileInfo m_file{};
    int m_direction = 1;
    int m_speed = 1;

    // What became of a play that the device ended with its link. Changed under m_mutex.
    enum class Cut { None, Kept, Resumed };
    std::atomic<Cut> m_cut = Cut::None;
    CResumePoint m_resumePoint;

    // Changed under m_mutex.
    CSessionSlot<IKXStream> m_session;
    std::atomic<SdkHandle> m_play = nullptr;
    // Every stop and every start draws a new one, so a play made for an older one is ended at once.
    std::atomic<int> m_ticket = 0;
    std::atomic<int> m_startingTicket = -1;
    std::atomic<bool> m_isStarting = false;
    bool m_isControlPending = false;
    // The play being made goes on after a cut.
    bool m_isResumingStart = false;
    std::atomic<int> m_totalKb = 0;
    std::atomic<int> m_reachedKb = 0;

    // Data may arrive before the starting thread has the play handle; whichever is first emits SourceStarted.
    CKXMutex m_announceLock;
    std::atomic<bool> m_owesAnnouncement = false;

    // Set by the library when the play's own link has gone.
    std::atomic<bool> m_hasLostPlayLink = false;
    // Last, so that it ends before anything that it uses.
    CLoginTask m_resumeTask{[this] { ResumeAfterCut(); }};
};
