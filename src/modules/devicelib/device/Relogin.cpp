#include "devicelib/device/Relogin.h"

#include "devicelib/device/Device.h"
#include "devicelib/device/Transport.h"

namespace GX_LIB {

namespace {

constexpr uint64_t kAnswerWaitMs = 10'000;
constexpr uint64_t kProbeWaitMs = 20'000;

} // namespace

// The step waits for no one: while the link lock is busy, it comes next time.
void CRelogin::Step()
{
    const std::unique_lock lock(m_device.Links().Lock(), std::try_to_lock);
    if (!lock)
        return;
    switch (m_state) {
    case State::SendLogin: return Begin();
    case State::AwaitProbe: return AwaitProbe();
    case State::AwaitAnswer: return AwaitAnswer();
    case State::ReadAnswer: return ReadAnswer();
    case State::BindSubLinks: return BindSubLinks();
    case State::ResumeChannels: return ResumeChannels();
    }
}

void CRelogin::Begin()
{
    CTcpSocket& link = m_device.Links().Main();
    // A loss during the probe left the link in plain mode.
    if (std::exchange(m_isProbing, false))
        link.SetSecure(m_secureMode, m_hasCheckBlock);
    if (link.Security()->mode == 0)
        return SendLogin();
    ProbeInPlain();
}

// On a new connection a device begins in plain mode, and turns secure with its answer to the probe. The answer is
// waited for a step at a time, as the one tick thread serves every device.
void CRelogin::ProbeInPlain()
{
    CTcpSocket& link = m_device.Links().Main();
    const auto security = link.Security();
    m_secureMode = security->mode;
    m_hasCheckBlock = security->hasCheckBlock;
    m_isProbing = true;
    link.SetSecure(0, false);
    link.ExpectReply(CTcpSocket::Reply::Any);
    link.SendNow(BuildVersionProbe());
    m_sentAt = os::TickMs();
    m_state = State::AwaitProbe;
}

void CRelogin::AwaitProbe()
{
    CTcpSocket& link = m_device.Links().Main();
    if (!link.AwaitReply(0) && os::TickMs() - m_sentAt <= kProbeWaitMs)
        return;
    m_isProbing = false;
    link.SetSecure(m_secureMode, m_hasCheckBlock);
    SendLogin();
}

void CRelogin::SendLogin()
{
    const DvrDeviceSetup& setup = m_device.Setup();
    m_device.Links().Main().ExpectReply(CTcpSocket::Reply::Login);
    DvrSendRequest(m_device, DvrBuildLoginRequest({setup.credentials, kLoginTcp, setup.loginOption, DvrGetCustomId()}));
    m_sentAt = os::TickMs();
    m_state = State::AwaitAnswer;
}

void CRelogin::AwaitAnswer()
{
    if (m_device.Links().Main().AwaitReply(0)) {
        m_state = State::ReadAnswer;
        ReadAnswer();
    } else if (os::TickMs() - m_sentAt > kAnswerWaitMs) {
        Restart();
    }
}

void CRelogin::ReadAnswer()
{
    const std::optional<Bytes> answer = m_device.Links().Main().AwaitReply(0);
    if (!answer)
        return Restart();
    const DvrLoginReply reply = DvrParseLoginReply(DvrPacket(*answer));
    if (reply.refusalReason && DvrEndsRelogin(*reply.refusalReason))
        return m_device.OnReloginRefused(*reply.refusalReason + 1);
    if (reply.refusalReason)
        return Restart();

    m_device.Info().SetNumber(kItemLoginId, reply.loginId);
    TakeChannelCount(reply.device.channelCount, *answer);
    m_device.Links().ForceSubLinksToReconnect();
    m_nextSubLink = 0;
    m_state = State::BindSubLinks;
}

void CRelogin::TakeChannelCount(int count, const Bytes& answer)
{
    CDvrInfoStore& info = m_device.Info();
    const int oldServiceIndex = m_device.Links().ServiceIndex();
    info.SetChannelCount(count);
    info.Apply(ReadLoginAbilities(DvrPacket(answer)));
    m_device.Links().Renumber(oldServiceIndex);
}

// The sub-links that are back are bound in one step; the first that is not yet back holds the rest for a later one.
void CRelogin::BindSubLinks()
{
    for (int from = -1; from != m_nextSubLink && m_nextSubLink != CDeviceLinks::kSubLinks;)
        m_nextSubLink = m_device.Links().RestoreSubLink(from = m_nextSubLink);
    if (m_nextSubLink == CDeviceLinks::kSubLinks) {
        m_state = State::ResumeChannels;
        ResumeChannels();
    }
}

void CRelogin::ResumeChannels()
{
    if (const KXPtr<CDvrChannel> alarm = m_device.FindChannel({DvrChannelType::Alarm}))
        DvrSendRequest(m_device, BuildAlarmListening(alarm->Param().channel, m_device.Info().Number(kItemAlarmMask)));
    // A stream of a channel that the device no longer has waits for its user to end it.
    for (const KXPtr<CDvrChannel>& stream : m_device.Channels().All(DvrChannelType::Media))
        if (stream->Param().channel < m_device.Info().LiveChannelCount())
            stream->Resume();
    if (const KXPtr<CDvrChannel> talk = m_device.FindChannel({DvrChannelType::Talk}))
        talk->Resume();
    m_device.OnReloginDone();
}

} // namespace GX_LIB
