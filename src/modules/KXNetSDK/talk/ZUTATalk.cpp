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
    if (m_device)
        return kWrongState;
    if (const int result = m_manager->GetDevice(m_device, url->Full(), &m_keys); result != kOk)
        return result;

    // Before it opens, or the report of the codec could be missed.
    m_talk = &m_device->GetTalkDevice(*url);
    m_talk->Events().Connect(this, KXCallback<&IZUTATalk::Relay>);
    m_device->Events().Connect(this, KXCallback<&IZUTATalk::Relay>);
    const int result = m_talk->Open();
    if (result != kOk)
        Close();
    return result;
}

int IZUTATalk::Close()
{
    if (!m_device)
        return kOk;
    m_device->Events().Disconnect(this, KXCallback<&IZUTATalk::Relay>);
    std::exchange(m_talk, nullptr)->Events().Disconnect(this, KXCallback<&IZUTATalk::Relay>);
    m_device->ReleaseTalkDevice();
    m_device.reset();
    return kOk;
}

int IZUTATalk::SendAudio(CPacket* packet)
{
    return m_talk ? m_talk->SendAudio(packet) : kWrongState;
}

int IZUTATalk::SetCredentials(const char* encrypt, const char* decrypt, const char* media)
{
    const std::string key = KX_GetDefaultKey();
    m_keys = encrypt || decrypt || media ? StreamKeys::From(encrypt, decrypt, media) : StreamKeys{key, key, key};
    if (m_device) {
        m_device->SetCredentials(m_keys);
        m_talk->SetCredentials(m_keys);
    }
    return kOk;
}

int IZUTATalk::Control(int value)
{
    if (!m_talk)
        return kWrongState;
    m_talk->SetOption(value != 0);
    return kOk;
}

void IZUTATalk::Relay(void* sender, KXEvent code, void* data, intptr_t param)
{
    // The starts and failures that travel on the device's signal are those of its live streams.
    if (sender != m_device.get() || (code != KXEvent::SourceStarted && code != KXEvent::SourceFailed))
        Emit(code, data, param);
}
