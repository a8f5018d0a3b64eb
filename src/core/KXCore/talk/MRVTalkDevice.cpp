/*
 * Wraps the talk channel of one device: Send passes audio out, and OnEvent sorts what comes back
 * into audio and codec reports for the listener and states for GetStatus. The send lock guards the
 * talk object and the status lock the status, so events can set the status while a Send is
 * running.
 */
#include "KXCore/talk/MRVTalkDevice.h"

#include "KXCore/KXCore.h"
#include "KXMedia/KXMsg.h"

int IMRVTalkDevice::Open(const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    const CKXUrl url(m_url);
    if (url.IsEmpty())
        return kBadArgument;
    const KXPtr<IKXAudioTalk> talk = KXCore_Create<IKXAudioTalk>(IKXAudioTalk::kName, m_url.c_str());
    if (!talk)
        return kNotSupported;
    {
        CKXGuard guard(m_sendLock);
        m_talk = talk;
    }
    // Needs m_talk in place, as it does nothing without one, and comes before the channel is
    // opened so that the keys are there in time.
    SetKeys(encryptKey, decryptKey, mediaKey);

    // Set first, as a failure may be reported before Open has returned.
    SetStatus({kTalking});
    int result = talk->Connect(this, KXCallback<&IMRVTalkDevice::OnEvent>);
    if (result == kOk)
        result = talk->Open(&url, kCodecG711A, kAudioSampleRate, 1);
    // Close sets kClosed, which replaces a kBroken reported while opening.
    if (result != kOk)
        Close();
    return result;
}

void IMRVTalkDevice::Close()
{
    // Taking the pointer waits for a running Send, and a later one gives kWrongState. A second
    // Close finds no talk object and only sets the status, so the destructor can follow an
    // explicit Close.
    const KXPtr<IKXAudioTalk> talk = KX_TakeGuarded(m_sendLock, m_talk);
    if (talk) {
        talk->Disconnect(this, KXCallback<&IMRVTalkDevice::OnEvent>);
        talk->Close();
    }
    SetStatus({kClosed});
}

void IMRVTalkDevice::SetKeys(const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    CKXGuard guard(m_sendLock);
    if (m_talk)
        m_talk->SetCredentials(encryptKey, decryptKey, mediaKey);
}

int IMRVTalkDevice::Send(CPacket* packet)
{
    CKXGuard guard(m_sendLock);
    if (!m_talk)
        return kWrongState;
    return packet && packet->IsAudioFrame() ? m_talk->SendAudio(packet) : kBadArgument;
}

void IMRVTalkDevice::OnEvent(void*, KXEvent code, void* data, intptr_t param)
{
    switch (code) {
    case KXEvent::PacketReceived: m_listener.OnDeviceAudio(*this, static_cast<CPacket*>(data)); break;
    case KXEvent::TalkCodec:
        if (const auto* report = static_cast<const CKXMsg*>(data); report && report->GetValue() == kOk) {
            // Stored before the listener is told, as it reads Codec() during that call. A report
            // with a failure value leaves the codec as it was.
            m_codec = int(report->first);
            m_listener.OnCodecReport();
        }
        break;
    // Here data is the state number itself, not a pointer: data 3 with param 7 becomes state 3,
    // error 7.
    case KXEvent::TalkState: SetStatus({int(reinterpret_cast<intptr_t>(data)), int(param)}); break;
    case KXEvent::SourceFailed:
    case KXEvent::DeviceDisconnected:
        if (data)
            SetStatus({kBroken, static_cast<const IKXState*>(data)->GetValue()});
        break;
    case KXEvent::SourceStarted: SetStatus({kTalking}); break;
    default: break;
    }
}

IMRVTalkDevice::Status IMRVTalkDevice::GetStatus() const
{
    CKXGuard guard(m_statusLock);
    return m_status;
}

void IMRVTalkDevice::SetStatus(Status status)
{
    CKXGuard guard(m_statusLock);
    m_status = status;
}
