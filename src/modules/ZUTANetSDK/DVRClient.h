#pragma once

#include "ZUTANetSDK/DVRSocket.h"

#include <functional>

enum class DVRSessionState {
    Closed = 0,
    New = 1,
    LoggingInAgain = 2,
    Failed = 3,
    Accepted = 6,
    LoggingIn = 7,
    Ready = 8
};

// data: the first DVRAlarmRecord; param: their count.
inline constexpr auto kDvrAlarmEvent = KXEvent(4100);

// A control session: one login, kept for as long as a stream holds it. Each change of state is a KXEvent::DeviceLogin
// with the state as data and the error as param. It is stepped and asked only on the device's worker.
class IDVRClient final : public IDVRSocket, public IDVRState<DVRSessionState> {
public:
    using CustomIdSource = std::function<std::string()>;

    IDVRClient(const CKXUrl& device, int index, CustomIdSource customId);

    void OnPolling(int* wait);
    int OpenChannel(int channel, int streamType);
    uint32_t LoginId() const { return m_login.loginId; }

private:
    void LogIn(int* wait);
    void Stop();
    void SetState(DVRSessionState state, int error = kOk);
    int OnMessage(const DVRMessage& message) override;
    int OnLoginReply(const DVRMessage& message);
    void OnCapabilities(const DVRMessage& message);

    const CKXUrl m_device;
    const int m_index;
    const CustomIdSource m_customId;
    // The limit of silence while connected, and the delay after a failure.
    CKXTimeout m_timer;
    DVRLoginReply m_login;
    IDVRCapbility m_capabilities;
    std::optional<DVRChannelRequest> m_channelRequest;
};
