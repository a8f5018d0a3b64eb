#pragma once

#include "KXCore/player/MRVEventGuard.h"
#include "KXCore/player/MRVRecorder.h"
#include "KXCore/player/MRVSound.h"
#include "KXCore/player/PlayerState.h"
#include "KXMedia/KXShow.h"
#include "KXMedia/KXVideoCodec.h"
#include "KXMedia/StreamKeys.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXUrl.h"

class CKXFileDesc;
class CKXFileDescList;
class CKXFrame;
class CKXString;
class CKXTimeRangeList;

using IMRVDecoderThread = CKXThreadWorker;

// What the live player and the file player share: the road from packets to decoder, show, loudspeaker and recorder,
// and the view status. IMRVPlayer documents the operations.
//
// Source events come on the source's thread, decoder events on the codecs' threads, steps on the worker. No lock of
// this class is held while a subscription ends, as that waits for a callback which may want the lock.
class IMRVDecoder : public CKXObject, public IKXRef {
public:
    virtual int Open(const CKXUrl& url);
    virtual int Close();
    virtual int Play() { return kNotSupported; }
    virtual int Stop() { return kNotSupported; }
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int GetBitRate(uint64_t& rate) = 0;
    virtual int SetCredentials(const char* encrypt, const char* decrypt, const char* media);
    bool IsNamed(const char* url) const { return url && m_url.Full() == url; }
    bool IsSameSource(const IMRVDecoder& other) const { return m_url.Full() == other.m_url.Full(); }
    const CKXUrl& Url() const { return m_url; }

    uint32_t GetFlags() const { return m_flags.GetFlags(); }
    // The bits that tell the page why a window shows no picture: kPlayerAwaitsDecoder, kPlayerCannotDraw.
    uint32_t TroubleFlags(KXWindowHandle window) const;
    int GetStatusCode(int& status, int& error) const;

    // The events of the source and the recorder.
    int Connect(void* user, KXSignalCallback callback);
    int Disconnect(void* user, KXSignalCallback callback);
    // The events of the video decoder and the audio codec.
    int ConnectPacket(void* user, KXSignalCallback callback);
    int DisconnectPacket(void* user, KXSignalCallback callback);

    // Adds the window if it is new, and subscribes to its draw events.
    int AddView(void* user, KXSignalCallback callback, KXWindowHandle window);
    // Ends one subscription; the window stays, with all its settings.
    int DisconnectView(void* user, KXSignalCallback callback, KXWindowHandle window);
    // The window goes, with all its subscriptions.
    int RemoveView(void* user, KXSignalCallback callback, KXWindowHandle window);
    int EnableView(KXWindowHandle window, bool enable);
    int Refresh(KXWindowHandle window, int flag);
    int SetZoomRect(KXWindowHandle window, const KXRect* zoom);
    int EnableSmartDraw(KXWindowHandle window, bool enable);
    int SetDirectOverlay(KXWindowHandle window);
    int SetDisplayMode(KXWindowHandle window, int mode, float ratio);
    int SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay);
    int ReservedA(int first, int second);

    int EnableAudio(bool enable);
    int SetVolume(int percent) { return m_sound.SetVolume(percent); }
    int Snapshot(KXPtr<CPacket>* picture, const char* url, CKXString* path, int format);
    int StartRecord(const char* url, CKXString* path, const char* coverUrl);
    int StopRecord();
    int FlushDecoder();
    // For the next video decoder.
    int SetDecoderOption(bool option);

    // Of the file player.
    virtual int OpenFile(const char* /*url*/) { return kNotSupported; }
    virtual int OpenFileList(const CKXFileDescList* /*files*/) { return kNotSupported; }
    virtual int AddFileList(const CKXFileDescList* /*files*/) { return kNotSupported; }
    virtual int RemoveFileList(const CKXFileDescList* /*files*/) { return kNotSupported; }
    virtual int GetTimeRanges(CKXTimeRangeList* /*ranges*/) { return kNotSupported; }
    virtual int SetSpeed(int /*speed*/) { return kNotSupported; }
    virtual int SetDirection(int /*direction*/) { return kNotSupported; }
    virtual int SetPlayMode(int /*mode*/) { return kNotSupported; }
    virtual int Seek(const CKXTime* /*time*/, bool /*force*/) { return kNotSupported; }
    virtual int SeekRatio(float /*ratio*/) { return kNotSupported; }
    virtual int NextFile() { return kNotSupported; }
    virtual int PrevFile() { return kNotSupported; }
    virtual int SwitchFile(const CKXFileDesc* /*file*/) { return kNotSupported; }
    virtual int SetHoldA() { return kNotSupported; }
    virtual int SetHoldB() { return kNotSupported; }
    virtual int SetHoldC() { return kNotSupported; }
    virtual int GetCurrentTime(CKXTime& /*time*/) { return kNotSupported; }
    virtual int GetProgress(float& /*ratio*/) { return kNotSupported; }
    virtual int SetBitrate(int /*value*/, int /*second*/) { return kNotSupported; }

    // Of the live player.
    virtual int SetQueueKind(int /*kind*/) { return kNotSupported; }
    virtual int GetQueueKind() { return kNotSupported; }
    virtual int RequestKeyFrame() { return kNotSupported; }
    virtual int SendData(intptr_t /*data*/) { return kNotSupported; }
    virtual int SendUserData(int /*kind*/, ByteSpan, ByteSpan) { return kNotSupported; }
    virtual int SendRequest(int /*first*/, int /*second*/) { return kNotSupported; }
    virtual int SendBuffers(int /*kind*/, ByteSpan, ByteSpan, ByteSpan) { return kNotSupported; }

protected:
    // The longest wait of a step that has work ahead.
    static constexpr int kPollMs = 5;

    explicit IMRVDecoder(std::shared_ptr<IMRVDecoderThread> worker);

    // The local file that a local file URL stands for. It is also called on the video decoder's thread.
    virtual int DescribeFile(const char* url, KXRecordTarget& file) = 0;
    // One pass of the worker, whose next wait it may lower.
    virtual void WorkerStep(int& wait) = 0;
    // A subscriber or a window has come, and has gone.
    virtual int StartDelivery() = 0;
    virtual void StopDelivery() {}
    // Whether the picture stands still for a pause, which the status then tells.
    virtual bool IsPaused() const { return m_flags.TestFlag(kPlayerPaused); }
    virtual int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param);
    // Takes a lock of this player; what the player tells meanwhile on this thread waits for its release.
    MRVEventGuard HoldEvents(CKXMutex& lock) { return MRVEventGuard(this, lock, m_eventSignal); }
    // That the player has begun the file, whose description its subscribers may read.
    void TellFileStarted(const CKXFileDesc& file);

    // For the last Release: afterwards no thread calls this object, once its source is gone too.
    void Shutdown();
    void AttachStep();
    // Has the worker make a pass now.
    void Wake();
    // True when the decoder is busy; the worker is then woken as soon as it can take a packet.
    bool WakeWhenReady(const IKXDecoderVideo& decoder);

    // These two are called from one thread at a time. Destroying also detaches the step.
    int CreateVideoDecoder();
    void DestroyVideoDecoder();
    KXPtr<IKXDecoderVideo> VideoDecoder() const;
    bool HasEventSubscriber() const { return m_eventSignal.GetCount() > 0; }
    bool HasDisplayConsumer() const { return m_packetSignal.GetCount() > 0 || (m_show && !m_show->IsEmpty()); }
    // Like a display consumer, but a window counts only while it is enabled.
    bool HasVideoConsumer() const { return m_packetSignal.GetCount() > 0 || (m_show && m_show->HasEnabledView()); }

    int PlayAudio(CPacket& packet) { return m_sound.PlayAudio(packet); }
    std::optional<CKXTime> PlayingSoundTime() { return m_sound.PlayingTime(); }
    void Record(CPacket& packet);
    void SetStatus(MRVViewStatus status, int error = kOk);
    MRVViewStatus Status() const;
    void OnPacketArrived();
    // Of the last frame handed to the show.
    CKXTime FrameTime() const;
    void SetFrameTime(const CKXTime& time);
    StreamKeys Keys() const;
    void Subscribe(IKXStream& source) { source.Connect(this, KXCallback<&IMRVDecoder::OnStreamEvent>); }
    void Unsubscribe(IKXStream& source) { source.Disconnect(this, KXCallback<&IMRVDecoder::OnStreamEvent>); }

    IKXState m_flags;

private:
    void WorkerEntry(const CKXMessageT* message, uint64_t tick, int* wait);
    int OnDecoderEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void OnDecoderReady(void* sender, KXEvent code, void* data, intptr_t param);
    void OnFrameDecoded(const CKXFrame& frame);
    void OnRecordError(int error);
    // False for a state event without its state.
    bool UpdateStatus(KXEvent code, void* data);
    // To the subscribers now, or, inside a guard of HoldEvents, once it is left.
    int Tell(KXEvent code, void* data, intptr_t param = 0);
    int Subscribed(int result);
    int Unsubscribed(int result);
    int SavePicture(CPacket& picture, const char* url, CKXString* path);

    const std::shared_ptr<IMRVDecoderThread> m_worker;
    const KXPtr<IKXShow> m_show; // null without the show module
    CKXUrl m_url;
    IKXSignal m_eventSignal;
    IKXSignal m_packetSignal;
    MRVSound m_sound;
    MRVRecorder m_recorder;
    std::atomic<bool> m_decoderOption = false;
    std::atomic<bool> m_awaitsDecoder = false;

    // Guards the rest, and is the innermost of all.
    mutable CKXMutex m_stateLock;
    KXPtr<IKXDecoderVideo> m_videoDecoder;
    MRVViewStatus m_status = kViewIdle;
    int m_error = kOk;
    CKXTime m_frameTime = CKXTime::FromPacked(0);
    StreamKeys m_keys;
};
