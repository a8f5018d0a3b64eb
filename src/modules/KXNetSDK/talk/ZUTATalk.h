#pragma once

#include "KXMedia/KXAudio.h"
#include "KXNetSDK/manager/ZUTAManager.h"

// One user's talk with a device. It passes on the events of the device and of its shared talk connection.
// One thread at a time opens and closes it, and nobody sends meanwhile. New keys may move it to another device while
// it sends.
class IZUTATalk final : public IKXAudioTalk {
public:
    explicit IZUTATalk(ZUTAManagerPtr manager) : m_manager(std::move(manager)) {}

    const char* GetType() const override { return "zuta"; }
    // The device chooses the format, so only the URL counts.
    int Open(const CKXUrl* url, int codec, int sampleRate, int channels) override;
    int Close() override;
    int SendAudio(CPacket* packet) override;
    int SetCredentials(const char* encrypt, const char* decrypt, const char* media) override;
    // 0 asks the device to stop sending its sound, any other value to send it.
    int Control(int value) override;

private:
    void FinalRelease() override;
    int Attach();
    void Detach(ZUTADevicePtr device, IZUTATalkDevice* talk);
    IZUTADevice* Device() const;
    void Relay(void* sender, KXEvent code, void* data, intptr_t param);

    const ZUTAManagerPtr m_manager;
    StreamKeys m_keys;
    CKXUrl m_url;
    // Held while sending, and while the device and the talk that a send may be using are let go of, which waits for no
    // callback: so a subscriber told of a send's break may close the talk, let go of it, or wait for another thread
    // that asks it something.
    CKXMutex m_sendLock;
    // The sender's thread reads them while the keys change.
    mutable CKXMutex m_lock;
    ZUTADevicePtr m_device;
    IZUTATalkDevice* m_talk = nullptr;
    std::atomic<const IZUTADevice*> m_deviceAddress = nullptr;
};
