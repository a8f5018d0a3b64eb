/*
 * Connects one window to a decoder, which is either a live stream player that other views may
 * share or a file player from the group. Opening makes the new decoder first, closes the old one
 * and adopts the new; Play then connects the callbacks and adds the windows, and Stop takes both
 * away again. Events, packets and drawing come back through callbacks and go out by the view's own
 * signals. The lock covers the decoder pointer, the states and the zoom, and is released before a
 * decoder or a subscriber is called. Most other operations are handed to whatever decoder is
 * present.
 */
#include "KXCore/player/MRVPlayer.h"

#include "KXCore/player/MRVFilePlayer.h"
#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVStreamPlayer.h"
#include "KXMedia/Forward.h"
#include "KXMedia/KXMsg.h"
#include "kxbase/KXSettings.h"

namespace {

// GetState gives these out as the record kind; a RecordFileClosed event puts the flags of its
// message there instead.
constexpr int kRecordKindNone = 0;
constexpr int kRecordKindManual = 1;
constexpr int kDrawKindCount = 32;

} // namespace

IMRVPlayer::IMRVPlayer(KXWindowHandle window, IMRVFilePlayerThread* group)
    : m_group(group), m_window(window), m_keys{KX_GetDefaultKey(), KX_GetDefaultKey(), {}}
{
}

IMRVPlayer::~IMRVPlayer()
{
    // The decoder's callbacks carry this view's address, and a live player may outlive the view,
    // so they have to be disconnected here.
    Close();
}

// Gives a reference of its own, so that a caller can use the decoder without the lock even if
// another thread closes the view meanwhile.
KXPtr<IMRVDecoder> IMRVPlayer::Decoder() const
{
    CKXGuard guard(m_lock);
    return m_decoder;
}

KXPtr<IMRVDecoder> IMRVPlayer::DecoderWhen(MRVPlayerFlag flag) const
{
    return m_flags.TestFlag(flag) ? Decoder() : nullptr;
}

// Opening and playing

int IMRVPlayer::OpenUrl(const char* url, int kind)
{
    // Opening the live stream that the view already has leaves it alone, with its playing and
    // recording.
    if (const KXPtr<IMRVDecoder> decoder = Decoder(); decoder && !m_playsFiles && decoder->IsNamed(url))
        return kOk;
    if (kind != 0)
        return kNotSupported;

    KXPtr<IMRVStreamPlayer> live;
    // Before Close, so that a failure leaves the view with the decoder it had.
    if (const int result = IMRVStreamPlayer_GetOrCreate(live, url, m_keys); result != kOk)
        return result;
    Close();
    Adopt(std::move(live));
    return kOk;
}

int IMRVPlayer::OpenFile(const char* url)
{
    const int result = TakeFilePlayer();
    return result == kOk ? Decoder()->OpenFile(url) : result;
}

int IMRVPlayer::OpenFileList(const CKXFileDescList* files)
{
    const int result = TakeFilePlayer();
    return result == kOk ? Decoder()->OpenFileList(files) : result;
}

// When this gives kOk, the view's decoder is a file player. One that is there already is used
// again, so a second OpenFile or OpenFileList takes no further slot of the group.
int IMRVPlayer::TakeFilePlayer()
{
    if (!m_group)
        return kNotSupported;
    if (m_playsFiles)
        return SetCredentials(m_keys.encrypt.c_str(), m_keys.decrypt.c_str(), m_keys.media.c_str());

    KXPtr<IMRVFilePlayer> player = m_group->CreatePlayer();
    // Every slot may be taken. The view has not been closed yet, so it keeps what it was showing.
    if (!player)
        return kFailed;
    Close();
    Adopt(std::move(player));
    // After Close, which clears it.
    m_playsFiles = true;
    return kOk;
}

void IMRVPlayer::Adopt(KXPtr<IMRVDecoder> decoder)
{
    // The keys are given before m_decoder is set, so no other thread can reach the decoder through
    // this view without them.
    decoder->SetCredentials(m_keys.encrypt.c_str(), m_keys.decrypt.c_str(), m_keys.media.c_str());

    CKXGuard guard(m_lock);
    m_decoder = std::move(decoder);
    m_flags.SetFlag(kPlayerOpened);
    // Video output is on for a newly opened decoder, so that Play adds the windows without being
    // asked.
    m_flags.SetFlag(kPlayerVideoOutput);
    m_state = kViewOpened;
}

int IMRVPlayer::Close()
{
    // Held to the end, so that the last reference does not go under the lock.
    const KXPtr<IMRVDecoder> decoder = Decoder();
    // Closing a view that has nothing open is no error; the opening methods and the destructor
    // rely on that.
    if (!decoder)
        return kOk;

    // Another view may keep the live player, and would not know of this one's recording.
    if (m_flags.TestFlag(kPlayerRecording))
        StopRecord();
    // Stop finds the decoder through m_decoder, so it has to run before the pointer is reset.
    Stop();
    m_playsFiles = false;

    CKXGuard guard(m_lock);
    m_decoder.Reset();
    // The extra window and the draw kinds are not flags and stay, so AddWindows gives them to the
    // next decoder as well.
    m_flags.SetFlags(0);
    m_state = kViewIdle;
    return kOk;
}

int IMRVPlayer::Play()
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        return kWrongState;
    if (m_flags.TestFlag(kPlayerPlaying))
        return kOk;

    // Connected before the decoder plays, so that its first events are not missed. If this fails,
    // the playing flag is still clear, and Stop is left with the windows and the state.
    if (const int result = decoder->Connect(this, KXCallback<&IMRVPlayer::OnStreamEvent>); result != kOk) {
        Stop();
        return result;
    }
    if (m_flags.TestFlag(kPlayerVideoOutput))
        AddWindows(*decoder);
    if (m_packetSignal.GetCount() >= 2)
        decoder->ConnectPacket(this, KXCallback<&IMRVPlayer::OnPacket>);

    m_flags.SetFlag(kPlayerPlaying);
    decoder->Play();
    // The result of the decoder's Play is not passed on: from this state on, GetState asks the
    // decoder itself for its state and error.
    SetState(kViewPlaying);
    return kOk;
}

int IMRVPlayer::Stop()
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        return kWrongState;

    if (m_flags.TestFlag(kPlayerPlaying)) {
        decoder->EnableAudio(false);
        decoder->Stop();
        // Disconnected after the decoder's Stop, so that events it tells while stopping still
        // reach the subscribers.
        decoder->Disconnect(this, KXCallback<&IMRVPlayer::OnStreamEvent>);
        decoder->DisconnectPacket(this, KXCallback<&IMRVPlayer::OnPacket>);
        m_flags.ClearFlag(kPlayerPlaying);
    }
    // Also when not playing, as a draw kind brings the main window with it.
    RemoveExtraWindow(*decoder);
    // The flag is cleared as it is read, so a Close after a Stop does not remove the window a
    // second time.
    if (std::exchange(m_windowAdded, false))
        decoder->RemoveView(this, KXCallback<&IMRVPlayer::OnDrawRelay>, m_window);
    SetState(kViewStopped);
    return kOk;
}

int IMRVPlayer::Pause()
{
    return ForwardTo(DecoderWhen(kPlayerPlaying), &IMRVDecoder::Pause);
}

int IMRVPlayer::Resume()
{
    return ForwardTo(DecoderWhen(kPlayerPlaying), &IMRVDecoder::Resume);
}

// Without a decoder the keys are stored, and Adopt hands them to the next one. With one, the
// decoder is asked to take them; when a live player refuses, the view moves to a player of the
// same URL with the new keys. The caller gets kOk in each case, also when a file player refuses.
int IMRVPlayer::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        m_keys = StreamKeys::From(encrypt, decrypt, media);
    else if (decoder->SetCredentials(encrypt, decrypt, media) != kOk && !m_playsFiles)
        MoveToStreamOf(StreamKeys::From(encrypt, decrypt, media), *decoder);
    return kOk;
}

// As a new start would do, so a recording ends; the view keeps playing, and its sound.
void IMRVPlayer::MoveToStreamOf(const StreamKeys& keys, const IMRVDecoder& current)
{
    KXPtr<IMRVStreamPlayer> live;
    // The new player is obtained while the old one still plays, so on a failure the view simply
    // goes on with the old.
    if (IMRVStreamPlayer_GetOrCreate(live, current.Url().Full().c_str(), keys) != kOk)
        return;
    // Playing, sound and state are read before Stop, which resets all three.
    const bool playing = m_flags.TestFlag(kPlayerPlaying);
    const bool sound = (current.GetFlags() & KX_Bit(kPlayerSound)) != 0;
    const MRVViewStatus state = [this] {
        CKXGuard guard(m_lock);
        return m_state;
    }();
    if (m_flags.TestFlag(kPlayerRecording))
        StopRecord();
    // Stop and not Close, which would also clear the flags for opened and for video output that
    // the view needs to go on.
    Stop();
    {
        CKXGuard guard(m_lock);
        // SetCredentials still holds the old player, so its last reference does not go under this
        // lock.
        m_decoder = std::move(live);
    }
    // Stop has left kViewStopped. A view that was merely opened gets kViewOpened back, and one
    // that was playing is taken on by Play.
    SetState(state);
    if (playing)
        Play();
    if (sound)
        EnableAudio(true);
}

// State

void IMRVPlayer::SetState(MRVViewStatus state)
{
    CKXGuard guard(m_lock);
    m_state = state;
}

int IMRVPlayer::GetStatus(uint32_t& flags) const
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    flags = m_flags.GetFlags();
    // A bit is set when either the view or its decoder has it. The decoder is told of the main
    // window only if that was added; otherwise it gets null.
    if (decoder)
        flags |= decoder->GetFlags() | decoder->TroubleFlags(m_windowAdded ? m_window : nullptr);
    return kOk;
}

int IMRVPlayer::GetState(int& state, int& error, int& recordKind, int& recordStatus) const
{
    {
        CKXGuard guard(m_lock);
        state = m_state;
        error = kOk;
        recordKind = m_recordKind;
        recordStatus = m_recordStatus;
    }
    // While playing, the decoder's own state and error replace the two copied above. It is asked
    // after the lock is released.
    if (state == kViewPlaying)
        ForwardTo(Decoder(), &IMRVDecoder::GetStatusCode, state, error);
    return kOk;
}

int IMRVPlayer::StartRecord(const char* url, CKXString* path, const char* coverUrl)
{
    // Beforehand, as the very first write may fail on another thread, and that must not be overwritten.
    const bool wasRecording = m_flags.TestFlag(kPlayerRecording);
    SetRecordState(kRecordKindManual, kOk);

    const int result = ForwardTo(Decoder(), &IMRVDecoder::StartRecord, url, path, coverUrl);
    // A failure while an earlier recording runs keeps kind 1 and shows the error as its status.
    // With no earlier recording, kind 0 and kOk come back, and just the return value tells of the
    // failure.
    if (result == kOk)
        m_flags.SetFlag(kPlayerRecording);
    else
        SetRecordState(wasRecording ? kRecordKindManual : kRecordKindNone, wasRecording ? result : kOk);
    return result;
}

int IMRVPlayer::StopRecord()
{
    const int result = ForwardTo(Decoder(), &IMRVDecoder::StopRecord);
    m_flags.ClearFlag(kPlayerRecording);
    // After the decoder's call, so that it overwrites what a RecordFileClosed event told during
    // that call has stored. The recording counts as ended here even when the decoder returns an
    // error.
    SetRecordState(kRecordKindNone, kOk);
    return result;
}

void IMRVPlayer::SetRecordState(int kind, int status)
{
    CKXGuard guard(m_lock);
    m_recordKind = kind;
    m_recordStatus = status;
}

int IMRVPlayer::OnStreamEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (code == KXEvent::RecordFileClosed) {
        const auto* message = static_cast<const CKXMsg*>(data);
        // Without a message there is nothing to store, and the subscribers are not told either.
        if (!message)
            return kOk;
        // When another part follows, the recording goes on in a new file, so kind and status stay
        // as they are.
        if (!message->TestFlag(IKXStreamFileW::kBitPartFollows))
            SetRecordState(int(message->GetFlags()), message->GetValue());
    }
    // Emitted after the record state is stored, so a subscriber that calls GetState from here
    // finds the new values.
    m_streamSignal.Emit(this, code, data, param);
    return kOk;
}

int IMRVPlayer::OnPacket(void*, KXEvent code, void* data, intptr_t param)
{
    // The subscribers' result goes back to the decoder, unlike that of the stream and draw events,
    // which are answered with kOk.
    return m_packetSignal.Emit(this, code, data, param);
}

// Windows and drawing

// Adds whatever is missing.
void IMRVPlayer::AddWindows(IMRVDecoder& decoder)
{
    m_windowAdded = true;
    decoder.AddView(this, KXCallback<&IMRVPlayer::OnDrawRelay>, m_window);
    AddExtraWindow(decoder);
    // SetDrawCallback works only with kPlayerVideoOutput set, so both callers make sure of that
    // flag before they come here.
    AttachDrawKinds();
}

void IMRVPlayer::AddExtraWindow(IMRVDecoder& decoder)
{
    if (!m_extraWindow)
        return;
    m_extraWindowAdded = true;
    // The extra window is drawn through OnDraw, which adds the zoom frame; the main window goes
    // through OnDrawRelay unchanged.
    decoder.AddView(this, KXCallback<&IMRVPlayer::OnDraw>, m_extraWindow);
    decoder.SetDirectOverlay(m_extraWindow);
}

void IMRVPlayer::RemoveExtraWindow(IMRVDecoder& decoder)
{
    if (std::exchange(m_extraWindowAdded, false))
        decoder.RemoveView(this, KXCallback<&IMRVPlayer::OnDraw>, m_extraWindow);
}

int IMRVPlayer::SetExtraWindow(KXWindowHandle window)
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    // The old window has to go before m_extraWindow is overwritten, since RemoveExtraWindow takes
    // the handle from there.
    if (decoder && window != m_extraWindow)
        RemoveExtraWindow(*decoder);
    // Kept even when the answer is kWrongState: the next Play with video output adds it. A null
    // window leaves the view without an extra one.
    m_extraWindow = window;
    if (!decoder)
        return kWrongState;

    if (m_flags.TestFlag(kPlayerPlaying) && m_flags.TestFlag(kPlayerVideoOutput))
        AddExtraWindow(*decoder);
    return kOk;
}

int IMRVPlayer::EnableVideoOutput(bool enable)
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        return kWrongState;
    if (enable == m_flags.TestFlag(kPlayerVideoOutput))
        return kOk;

    // Hidden windows stay in the show with their settings and draw kinds.
    if (enable)
        m_flags.SetFlag(kPlayerVideoOutput);
    else
        m_flags.ClearFlag(kPlayerVideoOutput);
    decoder->EnableView(m_window, enable);
    if (m_extraWindowAdded)
        decoder->EnableView(m_extraWindow, enable);
    // If the view began to play with its output off, Play has added no windows, and this is where
    // they are added.
    if (enable && m_flags.TestFlag(kPlayerPlaying))
        AddWindows(*decoder);
    return kOk;
}

int IMRVPlayer::SetZoomRect(const KXRect* zoom)
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        return kWrongState;
    {
        CKXGuard guard(m_lock);
        // OnDraw reads this copy to mark the zoomed part in the extra window. Null is stored as an
        // empty rectangle.
        m_zoom = zoom ? *zoom : KXRect{};
    }
    return decoder->SetZoomRect(m_window, zoom);
}

int IMRVPlayer::EnableSmartDraw(int mask)
{
    // Just zero or not counts: masks 1 and 6 both turn it on.
    return ForwardTo(DecoderWhen(kPlayerPlaying), &IMRVDecoder::EnableSmartDraw, m_window, mask != 0);
}

int IMRVPlayer::SetDisplayMode(int mode, float ratio)
{
    return ForwardTo(DecoderWhen(kPlayerPlaying), &IMRVDecoder::SetDisplayMode, m_window, mode, ratio);
}

void IMRVPlayer::AttachDrawKinds()
{
    // With bits 0 and 2 set, kinds 0 and 2 are attached. Results are ignored, so a bit without a
    // callback, such as 14, is passed over.
    for (int kind = 0; kind < kDrawKindCount; ++kind) {
        if (m_drawKindMask & KX_Bit(kind))
            SetDrawCallback(kind, true);
    }
}

int IMRVPlayer::SetDrawCallback(int kind, bool attach)
{
    const KXPtr<IMRVDecoder> decoder = DecoderWhen(kPlayerVideoOutput);
    if (!decoder || !m_window)
        return kWrongState;
    const KXSignalCallback callback = CallbackOfKind(kind);
    if (!callback)
        return kNotSupported;

    // Noted before AddView, so that Stop removes the main window even if the view has not played.
    // Detaching leaves the flag set, as other callbacks may still be on that window.
    m_windowAdded = m_windowAdded || attach;
    if (attach)
        decoder->AddView(this, callback, m_window);
    else
        decoder->DisconnectView(this, callback, m_window);
    return kOk;
}

// Each event code makes a function with its own address, by which the decoder can attach and
// detach one kind apart from the others. It turns the general Draw event into the code of its
// kind; other events are ignored, and a Draw without its info fails.
template <KXEvent kindEvent>
int IMRVPlayer::OnDrawKind(void*, KXEvent code, void* data, intptr_t param)
{
    if (code != KXEvent::Draw)
        return kOk;
    return param ? OnDrawRelay(this, kindEvent, data, param) : kFailed;
}

KXSignalCallback IMRVPlayer::CallbackOfKind(int kind)
{
    // Kinds 3, 4 and 11 give one and the same callback, and so do 5 and 6. A kind not listed, such
    // as 14 or 15, gives null, which SetDrawCallback answers with kNotSupported.
    switch (kind) {
    case 0: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawSmartLine>>;
    case 1: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawSmartArea>>;
    case 2: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawMotionGrid>>;
    case 3:
    case 4:
    case 11: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawCovers>>;
    case 5:
    case 6: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawOSD>>;
    case 7: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawLineCount>>;
    case 8: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::Draw3DRect>>;
    case 9: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawCharacters>>;
    case 10: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawRecordTime>>;
    case 12: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawSmartLineEx>>;
    case 13: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawOSDRects>>;
    case 16: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawLineWithBoxes>>;
    case 17: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawAreaWithBoxes>>;
    case 18: return KXCallback<&IMRVPlayer::OnDrawKind<KXEvent::DrawGridWithBoxes>>;
    default: return nullptr;
    }
}

int IMRVPlayer::OnDrawRelay(void*, KXEvent code, void* data, intptr_t param)
{
    // Subscribers get this view as the sender, not the decoder, which may serve several views.
    m_drawSignal.Emit(this, code, data, param);
    return kOk;
}

// The extra window shows the whole picture, and marks in it the part that the main window is zoomed to.
int IMRVPlayer::OnDraw(void*, KXEvent code, void* data, intptr_t param)
{
    if (code != KXEvent::Draw)
        return kOk;
    if (!param)
        return kFailed;

    // The zoom is put into a copy, as the decoder's info is const. The copy lives on the stack, so
    // a subscriber must not keep its address after the call.
    KXShowDrawInfo info = *reinterpret_cast<const KXShowDrawInfo*>(param);
    {
        CKXGuard guard(m_lock);
        info.zoom = m_zoom;
    }
    return OnDrawRelay(this, KXEvent::DrawZoomFrame, data, reinterpret_cast<intptr_t>(&info));
}

// Operations of the decoder

int IMRVPlayer::Seek(const CKXTime* time)
{
    // Not forced, so a file player ignores a time within a second of where it stands.
    return ForwardTo(Decoder(), &IMRVDecoder::Seek, time, false);
}

int IMRVPlayer::SwitchFile(const CKXFileDesc* file)
{
    const KXPtr<IMRVDecoder> decoder = Decoder();
    if (!decoder)
        return kWrongState;
    // A failure shows in the view's state.
    decoder->SwitchFile(file);
    return kOk;
}

// Like most of the methods below, this asks for no flag, so it also reaches a decoder that is
// opened but not playing; Pause and Resume need the view to play.
int IMRVPlayer::Refresh(KXWindowHandle window, int flag)
{
    return ForwardTo(Decoder(), &IMRVDecoder::Refresh, window, flag);
}

int IMRVPlayer::SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetOverlayWindow, window, overlay);
}

int IMRVPlayer::ReservedA(int first, int second)
{
    return ForwardTo(Decoder(), &IMRVDecoder::ReservedA, first, second);
}

// The setting lasts until Stop, which turns the sound off; MoveToStreamOf is the one that turns it
// on again by itself.
int IMRVPlayer::EnableAudio(bool enable)
{
    return ForwardTo(Decoder(), &IMRVDecoder::EnableAudio, enable);
}

int IMRVPlayer::SetVolume(int percent)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetVolume, percent);
}

int IMRVPlayer::Snapshot(KXPtr<CPacket>* picture, const char* url, CKXString* path, int format)
{
    return ForwardTo(Decoder(), &IMRVDecoder::Snapshot, picture, url, path, format);
}

int IMRVPlayer::GetBitRate(uint64_t& rate)
{
    return ForwardTo(Decoder(), &IMRVDecoder::GetBitRate, rate);
}

int IMRVPlayer::GetCurrentTime(CKXTime& time)
{
    return ForwardTo(Decoder(), &IMRVDecoder::GetCurrentTime, time);
}

int IMRVPlayer::GetProgress(float& ratio)
{
    return ForwardTo(Decoder(), &IMRVDecoder::GetProgress, ratio);
}

// Goes to this view's decoder alone, whereas SetSpeed of the group reaches every player in it, and
// their clock while they are synchronised.
int IMRVPlayer::SetSpeed(int speed)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetSpeed, speed);
}

int IMRVPlayer::SetDirection(int direction)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetDirection, direction);
}

int IMRVPlayer::SetPlayMode(int mode)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetPlayMode, mode);
}

int IMRVPlayer::SeekRatio(float ratio)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SeekRatio, ratio);
}

int IMRVPlayer::NextFile()
{
    return ForwardTo(Decoder(), &IMRVDecoder::NextFile);
}

int IMRVPlayer::PrevFile()
{
    return ForwardTo(Decoder(), &IMRVDecoder::PrevFile);
}

// Unlike OpenFileList this does not fetch a file player, so the files go to the decoder that the
// view already has.
int IMRVPlayer::AddFileList(const CKXFileDescList* files)
{
    return ForwardTo(Decoder(), &IMRVDecoder::AddFileList, files);
}

int IMRVPlayer::RemoveFileList(const CKXFileDescList* files)
{
    return ForwardTo(Decoder(), &IMRVDecoder::RemoveFileList, files);
}

int IMRVPlayer::GetTimeRanges(CKXTimeRangeList* ranges)
{
    return ForwardTo(Decoder(), &IMRVDecoder::GetTimeRanges, ranges);
}

// In a file player the three holds run through one method and differ in the flag they pass:
// kPlayerStepFrame, kPlayerStepKeyB or kPlayerStepKeyC.
int IMRVPlayer::SetHoldA()
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetHoldA);
}

int IMRVPlayer::SetHoldB()
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetHoldB);
}

int IMRVPlayer::SetHoldC()
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetHoldC);
}

int IMRVPlayer::SetBitrate(int value, int second)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetBitrate, value, second);
}

int IMRVPlayer::SetQueueKind(int kind)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetQueueKind, kind);
}

int IMRVPlayer::GetQueueKind()
{
    return ForwardTo(Decoder(), &IMRVDecoder::GetQueueKind);
}

int IMRVPlayer::RequestKeyFrame()
{
    return ForwardTo(Decoder(), &IMRVDecoder::RequestKeyFrame);
}

int IMRVPlayer::SendData(intptr_t data)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SendData, data);
}

int IMRVPlayer::SendUserData(int kind, ByteSpan first, ByteSpan second)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SendUserData, kind, first, second);
}

int IMRVPlayer::SendRequest(int first, int second)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SendRequest, first, second);
}

int IMRVPlayer::SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SendBuffers, kind, first, second, third);
}

int IMRVPlayer::SetDecoderOption(bool option)
{
    return ForwardTo(Decoder(), &IMRVDecoder::SetDecoderOption, option);
}

// The flat forms

int IMRVPlayer_Create(std::unique_ptr<IMRVPlayer>& player, KXWindowHandle window, IMRVFilePlayerThread* group)
{
    // A view that the caller's pointer already owns is destroyed, and so closed, once the new one
    // has been made.
    player = std::make_unique<IMRVPlayer>(window, group);
    return kOk;
}

int IMRVPlayer_ConnectDraw(IMRVPlayer* player, void* user, KXSignalCallback callback)
{
    // The callback is connected to the view and not to its decoder, so it stays when the view
    // closes one decoder and opens another.
    return player ? player->DrawSignal().Connect(user, callback) : kNullObject;
}

int IMRVPlayer_GetStatus(IMRVPlayer* player, uint32_t* flags)
{
    // The view is tested first, so with both pointers null the answer is kNullObject.
    if (!player)
        return kNullObject;
    return flags ? player->GetStatus(*flags) : kBadArgument;
}

int IMRVPlayer_SetCredentials(IMRVPlayer* player, const char* encrypt, const char* decrypt, const char* media)
{
    return player ? player->SetCredentials(encrypt, decrypt, media) : kNullObject;
}
