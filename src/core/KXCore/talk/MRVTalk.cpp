/*
 * Carries sound both ways between the audio hardware and the current device. Microphone frames go
 * from OnCaptureEvent straight to that device; its own audio enters at OnDeviceAudio and is played
 * at once or, if compressed, goes through the decoder and comes back in OnAudioEvent. The control
 * lock keeps starting and stopping in sequence, while the talk lock guards the pointers that
 * callbacks read. Callbacks therefore borrow a reference under the talk lock and use it after
 * letting go.
 */
#include "KXCore/talk/MRVTalk.h"

#include "KXCore/KXCore.h"

#include <algorithm>

namespace {

bool NeedsDecoder(int codec)
{
    return codec == kCodecAac || codec == kCodecG726 || codec == kCodecG726Ex;
}

// A device that talks AAC expects PCM.
int CaptureCodecFor(int deviceCodec)
{
    return deviceCodec == kCodecAac ? kCodecPcm : deviceCodec;
}

} // namespace

int IMRVTalk::Start(const std::string& url, const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    CKXGuard guard(m_controlLock);
    Device device = Find(url);
    if (!device) {
        device = std::make_shared<IMRVTalkDevice>(static_cast<Listener&>(*this), url);
        int result = device->Open(encryptKey, decryptKey, mediaKey);
        // Only the first device opens the hardware, and only after it has opened itself. A device
        // that fails is not in the list yet, so it goes with its last reference, and its
        // destructor closes it.
        if (result == kOk && m_devices.empty())
            result = OpenDevices();
        if (result != kOk)
            return result;
        m_devices.push_back(device);
    }
    SetCurrent(device);
    return kOk;
}

int IMRVTalk::Stop(const std::string& url)
{
    CKXGuard guard(m_controlLock);
    // This reference keeps the device alive after it has left the list and m_current, until Close
    // has returned.
    const Device device = Find(url);
    if (!device)
        return kNotFound;
    std::erase(m_devices, device);
    if (device == Borrow(m_current))
        SetCurrent(m_devices.empty() ? nullptr : m_devices.front());
    // Waits for a running listener call, which may need the talk lock; only the control lock is
    // held here, so that call can finish.
    device->Close();
    if (m_devices.empty())
        CloseDevices();
    // Comes after Close, so the stopped device cannot make a new decoder. A remaining device gets
    // one with its next compressed packet.
    DestroyDecoder();
    return kOk;
}

int IMRVTalk::SetKeys(const std::string& url, const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    CKXGuard guard(m_controlLock);
    const Device device = Find(url);
    if (!device)
        return kNotFound;
    device->SetKeys(encryptKey, decryptKey, mediaKey);
    return kOk;
}

IMRVTalk::Device IMRVTalk::Find(const std::string& url) const
{
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const Device& device) { return device->Url() == url; });
    return found == m_devices.end() ? nullptr : *found;
}

void IMRVTalk::SetCurrent(Device device)
{
    CKXGuard guard(m_talkLock);
    m_current = std::move(device);
    // Takes the talk lock a second time on this thread, so the mutex has to allow that. Holding it
    // throughout keeps the capture codec in step with the device just set.
    OnCodecReport();
}

int IMRVTalk::OpenDevices()
{
    const KXPtr<IKXAudioCapture> capture = KXCore_Create<IKXAudioCapture>();
    const KXPtr<IKXAudioPlay> playback = KXCore_Create<IKXAudioPlay>();
    if (!capture || !playback)
        return kNotSupported;
    {
        // Stored before the steps that can fail, as CloseDevices takes both from the members to
        // undo them.
        CKXGuard guard(m_talkLock);
        m_capture = capture;
        m_playback = playback;
    }
    int result = capture->Connect(this, KXCallback<&IMRVTalk::OnCaptureEvent>);
    if (result == kOk)
        result = capture->Open(nullptr, kCodecG711A, kAudioSampleRate, 1);
    if (result == kOk)
        result = playback->Attach(this);
    if (result != kOk)
        CloseDevices();
    return result;
}

void IMRVTalk::CloseDevices()
{
    // Taken out under the lock but disconnected outside it, as a capture callback may be waiting
    // for that lock. Both members must be set, since neither is tested.
    const KXPtr<IKXAudioCapture> capture = Take(m_capture);
    capture->Disconnect(this, KXCallback<&IMRVTalk::OnCaptureEvent>);
    capture->Close();
    Take(m_playback)->Detach(this);
}

KXPtr<IKXAudioCodec> IMRVTalk::CreateDecoder()
{
    // Made outside the talk lock, as the registry's lock may be held for long.
    const KXPtr<IKXAudioCodec> decoder = KXCore_Create<IKXAudioCodec>();
    if (!decoder || decoder->Open(false) != kOk)
        return nullptr;
    CKXGuard guard(m_talkLock);
    // The thread of a device that was current a moment ago may have been faster.
    if (!m_decoder) {
        m_decoder = decoder;
        m_decoder->Connect(this, KXCallback<&IMRVTalk::OnAudioEvent>);
    }
    // A thread that came second gets the first one's decoder. Its own is released only after the
    // guard, which was declared later and so is destroyed earlier.
    return m_decoder;
}

// A device's thread may still be feeding it, so it is left to its last reference to close it.
void IMRVTalk::DestroyDecoder()
{
    if (const KXPtr<IKXAudioCodec> decoder = Take(m_decoder))
        decoder->Disconnect(this, KXCallback<&IMRVTalk::OnAudioEvent>);
}

int IMRVTalk::OnDeviceAudio(const IMRVTalkDevice& device, CPacket* packet)
{
    const KXPtr<IKXAudioPlay> playback = Borrow(m_playback);
    if (!playback)
        return kWrongState;
    // Audio from a device that is not current is dropped, and this counts as success.
    if (!packet || Borrow(m_current).get() != &device)
        return kOk;
    if (!NeedsDecoder(packet->GetMediaType()))
        return playback->PlayPacket(this, packet);

    KXPtr<IKXAudioCodec> decoder = Borrow(m_decoder);
    if (!decoder)
        decoder = CreateDecoder();
    return decoder ? decoder->Decode(packet) : kFailed;
}

void IMRVTalk::OnCodecReport()
{
    // The codec is read from the current device, whichever one reported, so a report from another
    // device changes nothing.
    CKXGuard guard(m_talkLock);
    if (m_capture && m_current)
        m_capture->SetCodec(CaptureCodecFor(m_current->Codec()));
}

void IMRVTalk::OnCaptureEvent(void*, KXEvent code, void* data, intptr_t)
{
    if (const Device device = Borrow(m_current); device && code == KXEvent::PacketReceived)
        device->Send(static_cast<CPacket*>(data));
}

void IMRVTalk::OnAudioEvent(void*, KXEvent code, void* data, intptr_t)
{
    if (const KXPtr<IKXAudioPlay> playback = Borrow(m_playback); playback && code == KXEvent::AudioDecoded)
        playback->PlayPacket(this, static_cast<const CPacket*>(data));
}
