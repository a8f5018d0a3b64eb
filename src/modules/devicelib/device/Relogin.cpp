#include "devicelib/device/Relogin.h"

#include "devicelib/device/Device.h"
#include "devicelib/device/Transport.h"

namespace GX_LIB {

namespace {

constexpr uint64_t kAnswerWaitMs = 10'000;
constexpr int kProbeWaitMs = 20'000;

} // namespace

// A sub-link that is being opened holds the link lock while it waits for the device; the step then comes next time.
void CRelogin::Step()
{
    const std::unique_lock lock(m_device.Links().Lock(), std::try_to_lock);
    if (!lock)
        return;
    switch (m_state) {
    case State::SendLogin: return SendLogin();
    case State::AwaitAnswer: return AwaitAnswer();
    case State::ReadAnswer: return ReadAnswer();
    case State::BindSubLinks: return BindSubLinks();
    case State::ResumeChannels: return ResumeChannels();
    }
}

void CRelogin::SendLogin()
{
    ProbeInPlain();
    const DvrDeviceSetup& setup = m_device.Setup();
    m_device.Links().Main().ExpectReply(CTcpSocket::Reply::Login);
    DvrSendRequest(m_device, DvrBuildLoginRequest({setup.credentials, kLoginTcp, setup.loginOption, DvrGetCustomId()}));
    m_sentAt = os::TickMs();
    m_state = State::AwaitAnswer;
}

// On a new connection a device begins in plain mode, and turns secure with its answer to the probe.
void CRelogin::ProbeInPlain()
{
    CTcpSocket& link = m_device.Links().Main();
    const auto security = link.Security();
    if (security->mode == 0)
        return;
    link.SetSecure(0, false);
    link.ExpectReply(CTcpSocket::Reply::Any);
    link.SendNow(BuildVersionProbe());
    link.AwaitReply(kProbeWaitMs);
    link.SetSecure(security->mode, security->hasCheckBlock);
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
