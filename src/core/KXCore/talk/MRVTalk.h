#pragma once

#include "KXCore/talk/MRVTalkDevice.h"

#include <vector>

// Joins microphone and loudspeaker to the current one of its devices, and holds both while it has any device.
class IMRVTalk final : public CKXObject, private IMRVTalkDevice::Listener {
public:
    int Start(const std::string& url, const char* encryptKey, const char* decryptKey, const char* mediaKey);
    int Stop(const std::string& url);
    int SetKeys(const std::string& url, const char* encryptKey, const char* decryptKey, const char* mediaKey);

private:
    using Device = std::shared_ptr<IMRVTalkDevice>;

    Device Find(const std::string& url) const;
    void SetCurrent(Device device);

    int OpenDevices();
    void CloseDevices();
    KXPtr<IKXAudioCodec> CreateDecoder();
    void DestroyDecoder();

    int OnDeviceAudio(const IMRVTalkDevice& device, CPacket* packet) override;
    void OnCodecReport() override;
    void OnCaptureEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void OnAudioEvent(void* sender, KXEvent code, void* data, intptr_t param);

    // A reference of the caller's own, for use outside the talk lock.
    template <class Pointer>
    Pointer Borrow(const Pointer& member) const
    {
        CKXGuard guard(m_talkLock);
        return member;
    }

    template <class Pointer>
    Pointer Take(Pointer& member)
    {
        CKXGuard guard(m_talkLock);
        return std::exchange(member, nullptr);
    }

    // Held through each public operation. No callback takes it, so one may be waited for under it.
    CKXMutex m_controlLock;
    std::vector<Device> m_devices; // oldest first

    // Every callback takes this one, so nothing is waited for under it.
    mutable CKXMutex m_talkLock;
    Device m_current;
    KXPtr<IKXAudioCapture> m_capture;
    KXPtr<IKXAudioPlay> m_playback;
    KXPtr<IKXAudioCodec> m_decoder;
};
