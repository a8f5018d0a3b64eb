#include "KXNetSDK/talk/ZUTATalk.h"

#include "KXNetSDK/talk/ZUTATalkDevice.h"
#include "kxbase/KXSettings.h"

void IZUTATalk::FinalRelease()
{
    Close();
    delete this;
}

int IZUTATalk::Open(const CKXUrl* url, int, int, int)
{
    if (!url || url->IsEmpty())
        return kConnectFailed;
    if (Device())
        return kWrongState;
    m_url = *url;
    return Attach();
}

// Takes the device of the URL and the keys, and opens the talk on it in place of the one held.
int IZUTATalk::Attach()
{
    ZUTADevicePtr device;
    if (const int result = m_manager->GetDevice(device, m_url.Full(), &m_keys); result != kOk)
        return result;
    // Before it opens, or the report of the codec could be missed.
    IZUTATalkDevice& talk = device->GetTalkDevice(m_url);
    talk.Events().Connect(this, KXCallback<&IZUTATalk::Relay>);
    device->Events().Connect(this, KXCallback<&IZUTATalk::Relay>);
    std::pair<ZUTADevicePtr, IZUTATalkDevice*> previous;
    {
        CKXGuard guard(m_lock);
        m_deviceAddress = device.get();
        previous = {std::exchange(m_device, std::move(device)), std::exchange(m_talk, &talk)};
    }
    Detach(std::move(previous.first), previous.second);
    const int result = talk.Open();
    if (result != kOk)
        Close();
    return result;
}

int IZUTATalk::Close()
{
    ZUTADevicePtr device;
    IZUTATalkDevice* talk = nullptr;
    {
        CKXGuard guard(m_lock);
        m_deviceAddress = nullptr;
        device = std::move(m_device);
        talk = std::exchange(m_talk, nullptr);
    }
    Detach(std::move(device), talk);
    return kOk;
}

// Outside m_lock, as disconnecting waits for a running callback.
void IZUTATalk::Detach(ZUTADevicePtr device, IZUTATalkDevice* talk)
{
    if (!device)
        return;
    device->Events().Disconnect(this, KXCallback<&IZUTATalk::Relay>);
    talk->Events().Disconnect(this, KXCallback<&IZUTATalk::Relay>);
    // A send may still be using them.
    const CKXGuard sending(m_sendLock);
    device->ReleaseTalkDevice();
    device.reset();
}

IZUTADevice* IZUTATalk::Device() const
{
    CKXGuard guard(m_lock);
    return m_device.get();
}

int IZUTATalk::SendAudio(CPacket* packet)
{
    // A subscriber may let go of the talk as a send tells of its break.
    const KXPtr<IZUTATalk> self = KXTryRetain(this);
    if (!self)
        return kWrongState;
    const CKXGuard sending(m_sendLock);
    IZUTATalkDevice* talk = nullptr;
    {
        CKXGuard guard(m_lock);
        talk = m_talk;
    }
    // It tells of a break with m_lock free.
    return talk ? talk->SendAudio(packet) : kWrongState;
}

int IZUTATalk::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    const std::string key = KX_GetDefaultKey();
    m_keys = encrypt || decrypt || media ? StreamKeys::From(encrypt, decrypt, media) : StreamKeys{key, key, key};
    {
        CKXGuard guard(m_lock);
        if (!m_device)
            return kOk;
        if (m_device->HasLoginKeys(m_keys)) {
            m_device->SetMediaKey(m_keys.media.c_str());
            m_talk->SetCredentials(m_keys);
            return kOk;
        }
    }
    // The device logs in with other keys, and may be shared with their owner: the talk goes on with the device of its
    // own keys.
    return Attach();
}

int IZUTATalk::Control(int value)
{
    CKXGuard guard(m_lock);
    if (!m_talk)
        return kWrongState;
    m_talk->SetOption(value != 0);
    return kOk;
}

void IZUTATalk::Relay(void* sender, KXEvent code, void* data, intptr_t param)
{
    // The starts and failures that travel on the device's signal are those of its live streams.
    if (sender != m_deviceAddress.load() || (code != KXEvent::SourceStarted && code != KXEvent::SourceFailed))
        Emit(code, data, param);
}
