#include "KXNetSDK/session/TalkSession.h"

#include "KXMedia/KXAudio.h"
#include "KXNetSDK/session/SessionUrl.h"
#include "KXNetSDK/talk/TalkAudio.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <bit>

namespace {

// A device has an ability bit for each codec from A-law to PCM, in the order of their numbers.
constexpr int kCodecCount = kCodecPcm - kCodecG711A + 1;
constexpr int kAacIndex = kCodecAac - kCodecG711A;

std::optional<uint8_t> ChooseCodecIndex(uint16_t abilities)
{
    const int index = abilities & KX_Bit(kAacIndex) ? kAacIndex : std::countr_zero(abilities);
    return index < kCodecCount ? std::optional(uint8_t(index)) : std::nullopt;
}

} // namespace

int CZUTATalk::ParseUrl(const CKXUrl& url)
{
    const int idc = KX_NumberAfter(url.Path(), "/idc=").value_or(0);
    m_channel = idc > 0 ? uint16_t(idc) : kNoChannel;
    return ParseTimeout(url.Path()) ? kOk : kBadArgument;
}

void CZUTATalk::OnStop()
{
    CZUTAStreamBase::OnStop();
    CKXGuard guard(m_mutex);
    m_pendingRequest.reset();
}

int CZUTATalk::SendOpen()
{
    ZUTARequest request(ZUTACommand::OpenTalk, Credentials());
    request.Fields().U16(m_channel);
    return SendOpenRequest(request);
}

int CZUTATalk::OnRecvOpen(const ZUTAMsgHeader& reply)
{
    if (reply.Status() != 0)
        return Fail(GetLoginError(reply.Status()));
    ByteReader fields = reply.Fields().Skip(1);
    if (const std::optional<uint8_t> index = ChooseCodecIndex(fields.U16())) {
        m_codecIndex = *index;
        Notify(KXEvent::TalkCodec, kOk, kCodecG711A + *index);
    }
    m_takesWholeFrames = fields.U8() != 0;
    return SendPlay();
}

int CZUTATalk::SendPlay()
{
    const int result = OnSendRequest(ZUTACommand::AudioToDevice, true);
    return result == kOk ? OnSendRequest(ZUTACommand::AudioFromDevice, true) : result;
}

int CZUTATalk::OnSendRequest(ZUTACommand direction, bool starts)
{
    const bool isInner = AsksForInner(Url().Path());
    if (isInner)
        KX_Log("talk: set inner");
    const bool isToDevice = direction == ZUTACommand::AudioToDevice;
    ZUTARequest request(direction);
    request.Fields().U16(m_channel).U8(starts);
    request.Fields().U8(isToDevice ? m_codecIndex : 0).U16(isToDevice ? kAudioSampleRate : 0).U8(isInner);
    return Send(request);
}

int CZUTATalk::OnRecvPlay(const ZUTAMsgHeader& reply)
{
    if (reply.Status() != 0)
        return Fail(reply.Status());
    if (reply.Command() == ZUTACommand::AudioToDevice || IsStreaming())
        return kOk;
    BeginStreaming();
    Notify(KXEvent::SourceStarted, kOk);
    return ApplyPendingRequest();
}

void CZUTATalk::SetPendingRequest(bool hearsDevice)
{
    CKXGuard guard(m_mutex);
    m_pendingRequest = hearsDevice;
    PostWhileStreaming([this] { ApplyPendingRequest(); });
}

int CZUTATalk::ApplyPendingRequest()
{
    CKXGuard guard(m_mutex);
    const std::optional<bool> request = std::exchange(m_pendingRequest, std::nullopt);
    return request ? OnSendRequest(ZUTACommand::AudioFromDevice, *request) : kOk;
}

int CZUTATalk::QueueAudio(CPacket& packet)
{
    return PostWhileStreaming([this, held = KXRetain(&packet)] { SendAudioPacket(*held); });
}

void CZUTATalk::SendAudioPacket(const CPacket& packet)
{
    if (m_takesWholeFrames)
        Send(ZUTARequest(ZUTACommand::TalkAudio, packet.Frame()));
    else if (const std::vector<uint8_t> body = WithAudioHead(packet, TalkPath::Session); !body.empty())
        Send(ZUTARequest(ZUTACommand::TalkAudio, body));
}
