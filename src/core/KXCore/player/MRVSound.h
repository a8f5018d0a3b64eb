#pragma once

#include "KXMedia/KXAudio.h"
#include "kxbase/KXMutex.h"

#include <optional>

// The sound of one player: its place at the loudspeaker, and a codec for the audio that needs one.
class MRVSound {
public:
    // The owner is subscribed to the codec's events, and brings decoded audio back to PlayDecoded.
    MRVSound(void* owner, KXSignalCallback onCodecEvent) : m_owner(owner), m_onCodecEvent(onCodecEvent) {}
    // Afterwards the owner hears no more of the codec.
    void Shutdown();

    int StartAudioPlay();
    void StopAudioPlay();
    int SetVolume(int percent);

    // From one thread at a time. With the sound off it only lets the codec go.
    int PlayAudio(CPacket& packet);
    void PlayDecoded(CPacket& packet);
    // Of the sound that the loudspeaker plays for the owner now; none while it plays none of the owner's.
    std::optional<CKXTime> PlayingTime();

private:
    int CreateAudioCodec();
    void DestroyAudioCodec();

    void* const m_owner;
    const KXSignalCallback m_onCodecEvent;
    // The codec's callback takes the lock, and unsubscribing waits for that callback. So the codec is not under the
    // lock: it belongs to the thread that calls PlayAudio.
    KXPtr<IKXAudioCodec> m_codec;
    CKXMutex m_lock;
    KXPtr<IKXAudioPlay> m_output;
};
