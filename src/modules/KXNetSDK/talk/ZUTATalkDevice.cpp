#include "KXNetSDK/talk/ZUTATalkDevice.h"

#include "KXMedia/KXAudio.h"
#include "KXNetSDK/device/ZUTADevice.h"
#include "KXNetSDK/stream/StateMessage.h"
#include "KXNetSDK/talk/TalkAudio.h"
#include "devicelib/DeviceSdk.h"
#include "devicelib/ServiceSdk.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr SdkTalkEncoding kALawEncoding = {.encodeType = 2, .bitsPerSample = 16, .sampleRate = kAudioSampleRate};

} // namespace

IZUTATalkDevice::Hold::Hold(IZUTATalkDevice& talk) : m_talk(talk)
{
    m_talk.m_openLock.lock();
    ++m_talk.m_holds;
}

IZUTATalkDevice::Hold::~Hold()
{
    std::vector<std::pair<KXEvent, CKXMsg>> notices;
    if (--m_talk.m_holds == 0)
        notices = std::exchange(m_talk.m_notices, {});
    // None while the object is being destroyed, which tells nothing.
    const std::shared_ptr<IZUTATalkDevice> self = notices.empty() ? nullptr : m_talk.weak_from_this().lock();
    m_talk.m_openLock.unlock();
    if (self) {
        for (std::pair<KXEvent, CKXMsg>& notice : notices)
            self->m_events.Emit(self.get(), notice.first, &notice.second);
    }
}

int IZUTATalkDevice::Open()
{
    const Hold hold(*this);
    if (m_talk || m_isStarting)
        return kOk;
    if (!m_device.UsesSessions())
        return OpenThroughLibrary();
    if (!m_session.Get())
        return m_device.IsReachable() ? OpenSession() : kOk;
    if (const int codec = m_codec; codec != kCodecNone)
        Notify(KXEvent::TalkCodec, kOk, codec);
    return kOk;
}

int IZUTATalkDevice::OpenThroughLibrary()
{
    Close();
    if (m_device.WaitLogin(0) != kOk)
        return kOk;
    if (const int result = m_device.GetLoginResult(); result != kOk) {
        Notify(KXEvent::SourceFailed, result);
        return result;
    }
    m_isStarting = true;
    m_device.QueueStart(this, [self = shared_from_this(), ticket = m_ticket] { self->StartThroughLibrary(ticket); });
    return kOk;
}

// The talk's sub-link waits for the device.
void IZUTATalkDevice::StartThroughLibrary(uint64_t ticket)
{
    if (const Hold hold(*this); ticket != m_ticket)
        return;
    const SdkHandle login = m_device.GetMainLogin();
    const int channel = std::max(KX_NumberAfter(m_url.Path(), "/idc=").value_or(0), 0);
    SDK_SetTalkEncode(login, &kALawEncoding);
    const SdkHandle talk = SDK_StartTalk(login, this, OnSdkData, channel);
    const int error = talk ? kOk : SDK_GetLastError();

    const Hold hold(*this);
    if (ticket != m_ticket) {
        if (talk)
            SDK_StopTalk(talk);
        return;
    }
    m_isStarting = false;
    if (!talk) {
        KX_Log("===>IZUTATalkDevice(%p/%p): url = %s. SDK_StartTalk failed(error = %d)\n", static_cast<void*>(this),
               static_cast<void*>(&m_device), m_url.ForLog().c_str(), error);
        Notify(KXEvent::SourceFailed, error);
        return;
    }
    m_talk = talk;
    m_hasReportedBreak = false;
    Notify(KXEvent::SourceStarted, kOk);
}

int IZUTATalkDevice::OpenSession()
{
    const auto session = KXMake<CZUTATalk>();
    session->Connect(this, KXCallback<&IZUTATalkDevice::OnEvent>);
    session->SetAutoReconnect(false);
    if (m_hearsDevice)
        session->SetPendingRequest(*m_hearsDevice);
    if (const int result = m_device.OpenSession(*session, SessionUrl()); result != kOk) {
        KX_Log("===>IZUTATalkDevice(%p/%p): url = %s. Open Stream Error.\n", static_cast<void*>(this),
               static_cast<void*>(&m_device), m_url.ForLog().c_str());
        Notify(KXEvent::SourceFailed, result);
        return kFailed;
    }
    m_session.Replace(session);
    return kOk;
}

// A page may have put the talk's path behind that of a stream.
CKXUrl IZUTATalkDevice::SessionUrl() const
{
    const std::string& path = m_url.Path();
    const size_t mode = path.find("/mode");
    if (mode == path.npos)
        return m_url;
    std::string text = m_url.Full().substr(0, m_url.Full().size() - path.size() + mode);
    text.append(path, std::min(path.find("/talk"), path.size()));
    return CKXUrl(text);
}

void IZUTATalkDevice::Restore()
{
    const Hold hold(*this);
    if (m_talk || m_isStarting)
        OpenThroughLibrary();
}

void IZUTATalkDevice::Close()
{
    const Hold hold(*this);
    ++m_ticket;
    m_isStarting = false;
    if (const SdkHandle talk = std::exchange(m_talk, nullptr))
        SDK_StopTalk(talk);
    m_session.Close();
    m_codec = kCodecNone;
}

int IZUTATalkDevice::SendAudio(CPacket* packet)
{
    if (!packet || !packet->IsAudioFrame())
        return kBadArgument;
    const Hold hold(*this);
    if (const KXPtr<CZUTATalk> session = m_session.Get())
        return session->QueueAudio(*packet);
    if (!m_talk)
        return kWrongState;
    const std::vector<uint8_t> block = WithAudioHead(*packet, TalkPath::Library);
    if (SDK_TalkSendData(m_talk, block.data(), int(block.size())) > 0)
        return kOk;
    // Once, so that the page may start the talk again.
    if (!std::exchange(m_hasReportedBreak, true))
        Notify(KXEvent::SourceFailed, kFailed);
    return kFailed;
}

// A session that is made later takes the device's keys.
void IZUTATalkDevice::SetCredentials(const StreamKeys& keys)
{
    if (const KXPtr<CZUTATalk> session = m_session.Get())
        keys.GiveTo(*session);
}

void IZUTATalkDevice::SetOption(bool hearsDevice)
{
    const Hold hold(*this);
    m_hearsDevice = hearsDevice;
    if (const KXPtr<CZUTATalk> session = m_session.Get())
        session->SetPendingRequest(hearsDevice);
}

// Ending a talk waits for this callback, so whatever arrives belongs to the current one. The callback may not stop
// the talk, so the device's end of it is let go on a task.
void IZUTATalkDevice::OnSdkData(SdkHandle talk, const uint8_t* data, int length, int source, void* user)
{
    auto& self = *static_cast<IZUTATalkDevice*>(user);
    if (source == kSdkTalkEndedByDevice) {
        if (const std::shared_ptr<IZUTATalkDevice> held = self.weak_from_this().lock())
            self.m_device.QueueStart(&self, [held, talk] { held->ReleaseEnded(talk); });
        return;
    }
    if (!data || length <= 0)
        return;
    if (const KXPtr<CPacket> packet = ParseTalkAudio({data, size_t(length)}))
        self.m_events.Emit(user, KXEvent::PacketReceived, packet.Get());
}

void IZUTATalkDevice::ReleaseEnded(SdkHandle talk)
{
    const Hold hold(*this);
    if (talk != m_talk)
        return;
    KX_Log("===>IZUTATalkDevice(%p/%p): url = %s. The device has ended the talk.\n", static_cast<void*>(this),
           static_cast<void*>(&m_device), m_url.ForLog().c_str());
    SDK_StopTalk(std::exchange(m_talk, nullptr));
    m_hasReportedBreak = true;
    Notify(KXEvent::SourceFailed, kFailed);
}

void IZUTATalkDevice::OnEvent(void*, KXEvent code, void* data, intptr_t param)
{
    if (m_device.FallsBackAfter(code, data))
        return;
    if (code == KXEvent::TalkCodec)
        m_codec = int(static_cast<const CKXMsg*>(data)->first);
    m_events.Emit(this, code == KXEvent::SetupRefused ? KXEvent::SourceFailed : code, data, param);
}

void IZUTATalkDevice::Notify(KXEvent code, int value, int extra)
{
    m_notices.emplace_back(code, MakeStateMessage(m_url, value, extra));
}
