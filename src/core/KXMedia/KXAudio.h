// The audio interfaces: codec, microphone, loudspeaker and a device's talk channel.
#pragma once

#include "KXMedia/KXModule.h"
#include "kxbase/KXPacket.h"

class CKXUrl;

// All sound inside the system has this rate, one channel and 16 bits.
inline constexpr int kAudioSampleRate = 8000;

// An audio frame without a time. Its header has the channel count where video has the frame rate.
KXPtr<CPacket> KX_CreateAudioPacket(int codec, ByteSpan payload, int sampleRate = kAudioSampleRate, int channels = 1);
int KX_GetAudioChannelByte(const CPacket& packet);

// Turns AAC and G.726 into PCM, or as an encoder PCM into AAC.
class IKXAudioCodec : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXAudioCodec";

    const char* GetName() const override { return kName; }
    const char* GetType() const override { return "audio"; }

    virtual int Open(bool encoder) = 0;
    // Waits for a running callback.
    virtual int Close() = 0;
    // Returns at once; the packet replaces one that is still pending. The result comes on the pool's thread, as
    // KXEvent::AudioDecoded or AudioEncoded.
    virtual int Decode(CPacket* packet) = 0;
    virtual bool IsBusy() const = 0;
    // Decodes on the caller's thread, and needs no Open.
    virtual int Convert(const CPacket* packet, KXPtr<CPacket>& pcm) = 0;
};

// The microphone. It emits 480-byte frames as KXEvent::PacketReceived, on its own thread.
class IKXAudioCapture : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXAudioCapture";

    const char* GetName() const override { return kName; }

    virtual int Open(const CKXUrl* url, int codec, int sampleRate, int channels) = 0;
    virtual int Close() = 0;
    // G.711 or PCM; any other codec discards the sound.
    virtual int SetCodec(int /*codec*/) { return kNotSupported; }
    virtual int SetActive(bool /*active*/) { return kNotSupported; }
    virtual int ReservedA() { return kNotSupported; }
};

class IKXAudioTalk : public IKXAudioCapture {
public:
    static constexpr char kName[] = "IKXAudioTalk";

    const char* GetName() const override { return kName; }

    virtual int SendAudio(CPacket* packet) = 0;
    virtual int SetCredentials(const char* /*encrypt*/, const char* /*decrypt*/, const char* /*media*/)
    {
        return kNotSupported;
    }
    virtual int Control(int /*value*/) { return kNotSupported; }
};

// The loudspeaker. The newest user has it; the others wait, and get it back in turn.
class IKXAudioPlay : public IKXInterface {
public:
    static constexpr char kName[] = "IKXAudioPlay";

    const char* GetName() const override { return kName; }
    virtual const char* GetType() const { return "audio"; }
    const char* GetScheme() const override { return GetType(); }

    virtual int Attach(void* user) = 0;
    // Null detaches all.
    virtual int Detach(void* user) = 0;
    virtual int EnableUser(void* user, bool enable) { return enable ? Attach(user) : Detach(user); }
    // G.711 or PCM. kWrongState for a user who does not have the loudspeaker.
    virtual int PlayPacket(void* user, const CPacket* packet) = 0;
    virtual int SetVolume(int percent) = 0;
    // Of the sample that the loudspeaker plays for the user now: kEmpty while it plays nothing of a known time.
    virtual int GetPlayingTime(void* /*user*/, CKXTime& /*time*/) { return kNotSupported; }
};
