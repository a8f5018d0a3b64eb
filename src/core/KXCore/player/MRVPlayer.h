#pragma once

#include "KXCore/player/PlayerState.h"
#include "KXMedia/KXGeometry.h"
#include "KXMedia/StreamKeys.h"

#include <memory>

class CKXFileDesc;
class CKXFileDescList;
class CKXString;
class CKXTimeRangeList;
class IMRVDecoder;
class IMRVFilePlayerThread;

// The player of one view, whatever is behind it: the shared live player of a URL, or a file player of the panel's
// group. It is driven from one thread at a time; the getters may also be called from its callbacks.
// An operation gives kWrongState while nothing is open, and kNotSupported when it is not for that sort of source.
class IMRVPlayer final : public CKXObject {
public:
    // Without a group, files cannot be played.
    explicit IMRVPlayer(KXWindowHandle window, IMRVFilePlayerThread* group = nullptr);
    ~IMRVPlayer() override;

    // Each closes what was open, unless that is the same live URL or also a file. The kind must be 0.
    int OpenUrl(const char* url, int kind = 0);
    int OpenFile(const char* url);
    // The list is copied. Nothing is read before the first Seek or SwitchFile after Play.
    int OpenFileList(const CKXFileDescList* files);
    int Close();
    int Play();
    int Stop();
    // Pausing a paused file player resumes it.
    int Pause();
    int Resume();

    // The bits of MRVPlayerFlag.
    int GetStatus(uint32_t& flags) const;
    // The state is an MRVViewStatus. Record kind 1 with a status other than 0 is a recording that failed.
    int GetState(int& state, int& error, int& recordKind, int& recordStatus) const;
    // Bits a second.
    int GetBitRate(uint64_t& rate);
    int GetCurrentTime(CKXTime& time);
    int GetProgress(float& ratio);

    // The events of the source and the recorder, each packet among them; on the source's thread.
    IKXSignal& StreamSignal() { return m_streamSignal; }
    // Decoded frames and sound. They are relayed only when there are two or more subscribers at Play.
    IKXSignal& PacketSignal() { return m_packetSignal; }
    // Draw events, on the show's thread; the last argument is the address of a KXShowDrawInfo.
    IKXSignal& DrawSignal() { return m_drawSignal; }

    // Bit n: Play attaches draw kind n. Whoever sets a bit later calls SetDrawCallback too.
    uint32_t GetDrawKindMask() const { return m_drawKindMask; }
    void SetDrawKindMask(uint32_t mask) { m_drawKindMask = mask; }
    // While attached, each drawing of the main window also emits the kind's own event.
    int SetDrawCallback(int kind, bool attach);

    int Refresh(KXWindowHandle window, int flag = 0);
    // A relative rectangle, or null for no zoom.
    int SetZoomRect(const KXRect* zoom);
    // A second window that shows the whole picture, and emits DrawZoomFrame. It is kept even when nothing is open.
    int SetExtraWindow(KXWindowHandle window);
    int SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay);
    int SetDisplayMode(int mode, float ratio);
    int EnableVideoOutput(bool enable);
    int EnableSmartDraw(int mask);
    int ReservedA(int first, int second);
    int EnableAudio(bool enable);
    int SetVolume(int percent);

    // The format is kCodecJpeg, or kSnapshotRgb for a bitmap. With a local file URL the picture is written, and its
    // path told.
    int Snapshot(KXPtr<CPacket>* picture, const char* url, CKXString* path, int format);
    // With a cover URL of format "jpg" or "bmp", the first recorded picture is saved too.
    int StartRecord(const char* url, CKXString* path, const char* coverUrl);
    int StopRecord();

    // For files.
    int SetSpeed(int speed);
    int SetDirection(int direction);
    int SetPlayMode(int mode);
    // Without a time, or with an unset one: from the beginning, unless something is playing already.
    int Seek(const CKXTime* time);
    int SeekRatio(float ratio);
    int NextFile();
    int PrevFile();
    int SwitchFile(const CKXFileDesc* file);
    int AddFileList(const CKXFileDescList* files);
    int RemoveFileList(const CKXFileDescList* files);
    int GetTimeRanges(CKXTimeRangeList* ranges);
    // Pause, and show one more frame (A) or the next key frame (B and C).
    int SetHoldA();
    int SetHoldB();
    int SetHoldC();
    int SetBitrate(int value, int second);

    // For live streams. SetQueueKind takes 0 to 3, and gives kFailed for any other kind and for the current one.
    int SetQueueKind(int kind);
    int GetQueueKind();
    int RequestKeyFrame();
    int SendData(intptr_t data);
    int SendUserData(int kind, ByteSpan first, ByteSpan second);
    int SendRequest(int first, int second);
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third);

    int SetDecoderOption(bool option);
    // They go to what is open; only when nothing is, they are kept for every later open. Views share a live stream
    // only with equal keys: an open live view whose keys change takes the stream of its URL and its new keys.
    int SetCredentials(const char* encrypt, const char* decrypt, const char* media);

private:
    KXPtr<IMRVDecoder> Decoder() const;
    // Null unless the flag is set.
    KXPtr<IMRVDecoder> DecoderWhen(MRVPlayerFlag flag) const;
    void Adopt(KXPtr<IMRVDecoder> decoder);
    int TakeFilePlayer();
    void MoveToStreamOf(const StreamKeys& keys, const IMRVDecoder& current);
    void SetState(MRVViewStatus state);
    void SetRecordState(int kind, int status);

    void AddWindows(IMRVDecoder& decoder);
    void AddExtraWindow(IMRVDecoder& decoder);
    void RemoveExtraWindow(IMRVDecoder& decoder);
    void AttachDrawKinds();

    int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param);
    int OnPacket(void* sender, KXEvent code, void* data, intptr_t param);
    int OnDraw(void* sender, KXEvent code, void* data, intptr_t param);
    int OnDrawRelay(void* sender, KXEvent code, void* data, intptr_t param);
    template <KXEvent kindEvent>
    int OnDrawKind(void* sender, KXEvent code, void* data, intptr_t param);
    static KXSignalCallback CallbackOfKind(int kind);

    IMRVFilePlayerThread* const m_group;
    const KXWindowHandle m_window;
    KXWindowHandle m_extraWindow = nullptr;
    bool m_windowAdded = false;
    bool m_extraWindowAdded = false;
    bool m_playsFiles = false;
    uint32_t m_drawKindMask = 0;
    StreamKeys m_keys;
    IKXState m_flags;
    IKXSignal m_streamSignal;
    IKXSignal m_packetSignal;
    IKXSignal m_drawSignal;

    // Guards the rest. Callbacks take it, so it is never held over a call to the decoder.
    mutable CKXMutex m_lock;
    KXPtr<IMRVDecoder> m_decoder;
    KXRect m_zoom;
    MRVViewStatus m_state = kViewIdle;
    int m_recordKind = 0;
    int m_recordStatus = 0;
};

// The flat forms give kNullObject for a null player.
int IMRVPlayer_Create(std::unique_ptr<IMRVPlayer>& player, KXWindowHandle window, IMRVFilePlayerThread* group);
int IMRVPlayer_ConnectDraw(IMRVPlayer* player, void* user, KXSignalCallback callback);
int IMRVPlayer_GetStatus(IMRVPlayer* player, uint32_t* flags);
int IMRVPlayer_SetCredentials(IMRVPlayer* player, const char* encrypt, const char* decrypt, const char* media);
