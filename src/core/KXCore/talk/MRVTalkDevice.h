#pragma once

#include "KXMedia/KXAudio.h"
#include "kxbase/KXMutex.h"

#include <string>

// One device of the talk engine, with the codec that it asked for.
class IMRVTalkDevice final : public CKXObject {
public:
    // A device may also report numbers of its own.
    enum State : int { kIdle = 0, kTalking = 2, kBroken = 3, kClosed = 5 };

    struct Status {
        int state = kIdle;
        int error = kOk;

        bool operator==(const Status&) const = default;
    };

    // Called on the device's thread with none of this class's locks held, and not after Close.
    class Listener {
    public:
        virtual int OnDeviceAudio(const IMRVTalkDevice& device, CPacket* packet) = 0;
        virtual void OnCodecReport() = 0;

    protected:
        ~Listener() = default;
    };

    IMRVTalkDevice(Listener& listener, std::string url) : m_listener(listener), m_url(std::move(url)) {}
    ~IMRVTalkDevice() override { Close(); }

    int Open(const char* encryptKey, const char* decryptKey, const char* mediaKey);
    // Waits for a running Send and a running call of the listener.
    void Close();
    void SetKeys(const char* encryptKey, const char* decryptKey, const char* mediaKey);
    int Send(CPacket* packet);

    // The text exactly as it was given.
    const std::string& Url() const { return m_url; }
    int Codec() const { return m_codec; }
    Status GetStatus() const;

private:
    void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void SetStatus(Status status);

    Listener& m_listener;
    const std::string m_url;
    std::atomic<int> m_codec = kCodecG711A;

    // Held while calling the talk object, which emits under locks of its own; so no event may take it.
    CKXMutex m_sendLock;
    KXPtr<IKXAudioTalk> m_talk;

    mutable CKXMutex m_statusLock;
    Status m_status;
};
