#include "ZUTANetSDK/DVRClient.h"

#include "kxbase/KXLog.h"

#include <utility>

namespace {

using enum DVRSessionState;

constexpr uint32_t kSilenceMs = 60000;
constexpr int kReceiveBufferSize = 131072;
constexpr uint8_t kQueryCapabilities = 26;
constexpr uint8_t kQueryOfMainSession = 61;

} // namespace

IDVRClient::IDVRClient(const CKXUrl& device, int index, CustomIdSource customId)
    : IDVRState(New), m_device(device), m_index(index), m_customId(std::move(customId))
{
}

void IDVRClient::OnPolling(int* wait)
{
    if (GetState() == New || GetState() == Failed) {
        if (GetState() == New || m_timer.IsExpired())
            LogIn(wait);
        return;
    }
    int result = Poll(wait);
    if (result < 0)
        KX_REPORT_FAILURE("IDVRClient::OnPolling");
    else if (m_timer.IsExpired())
        result = kTimeout;
    if (result < 0) {
        Stop();
        SetState(Failed, result);
    }
}

void IDVRClient::LogIn(int* wait)
{
    SetState(GetState() == New ? LoggingIn : LoggingInAgain);
    if (Connect(m_device, kReceiveBufferSize) != kOk) {
        Stop();
        return SetState(Failed, kConnectFailed);
    }
    SendMessage(MakeDvrLogin(m_device.User(), m_device.Password(), m_customId()));
    m_timer.Set(kSilenceMs);
    *wait = 0;
}

void IDVRClient::Stop()
{
    Close();
    m_login = {};
    m_capabilities = {};
    m_channelRequest.reset();
    m_timer.Set(kDvrRetryMs);
}

void IDVRClient::SetState(DVRSessionState state, int error)
{
    if (state == GetState())
        return;
    KX_Log("IDVRClient(%d)---->state = %d, error = %d\n", m_index, int(state), error);
    Enter(state, error, KXEvent::DeviceLogin);
}

int IDVRClient::OpenChannel(int channel, int streamType)
{
    DVRBytes request;
    const int result = m_channelRequest ? m_channelRequest->Open(channel, streamType, request) : kWrongState;
    SendMessage(request);
    return result;
}

int IDVRClient::OnMessage(const DVRMessage& message)
{
    m_timer.Restart();
    if (GetState() == LoggingIn || GetState() == LoggingInAgain)
        return message.Command() == DVRCommand::LoginReply ? OnLoginReply(message) : kOk;

    if (message.Command() == DVRCommand::Capabilities) {
        OnCapabilities(message);
    } else if (message.Command() == DVRCommand::Alarm) {
        if (std::vector<DVRAlarmRecord> records = ParseDvrAlarm(message); !records.empty())
            Signal().Emit(this, kDvrAlarmEvent, records.data(), intptr_t(records.size()));
    }
    return kOk;
}

int IDVRClient::OnLoginReply(const DVRMessage& message)
{
    m_login = DVRLoginReply::Parse(message);
    SetState(Accepted, m_login.error);
    if (m_login.error != kOk)
        return m_login.error;

    m_keepAlive.Restart();
    m_capabilities.Read(std::exchange(m_login.capabilities, {}));
    SendMessage(MakeDvrQuery(kQueryCapabilities));
    if (m_index == 0)
        SendMessage(MakeDvrQuery(kQueryOfMainSession));
    SendMessage(MakeDvrAlarmSubscriptions());
    return kOk;
}

void IDVRClient::OnCapabilities(const DVRMessage& message)
{
    m_capabilities.Read(message.body);
    if (GetState() == Ready)
        return;
    m_channelRequest.emplace(m_login.analogCount, m_capabilities.DigitalCount());
    SetState(Ready);
    KX_Log("LoginID = 0x%08x, ChannumA = %d, ChannumD = %d\n", m_login.loginId, m_login.analogCount,
           m_capabilities.DigitalCount());
}
