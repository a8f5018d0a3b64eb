#pragma once

#include "KXNetSDK/session/SessionBase.h"

// Sound to and from a device. TalkCodec tells which codec it wants, and SourceStarted when it takes sound.
class CZUTATalk : public CZUTAStreamBase {
public:
    CZUTATalk() : CZUTAStreamBase(ZUTASessionKind::Talk) {}

    // kWrongState until it is streaming.
    int QueueAudio(CPacket& packet);
    // Turns the device's sound on or off, as soon as the session is streaming.
    void SetPendingRequest(bool hearsDevice);

private:
    static constexpr uint16_t kNoChannel = 0xFFFF;

    int ParseUrl(const CKXUrl& url) override;
    void OnStop() override;
    int SendOpen() override;
    int SendPlay() override;
    int OnRecvOpen(const ZUTAMsgHeader& reply) override;
    int OnRecvPlay(const ZUTAMsgHeader& reply) override;

    int ApplyPendingRequest();
    int OnSendRequest(ZUTACommand direction, bool starts);
    void SendAudioPacket(const CPacket& packet);

    uint16_t m_channel = kNoChannel;
    uint8_t m_codecIndex = 0;
    bool m_takesWholeFrames = false;
    // Under m_mutex.
    std::optional<bool> m_pendingRequest;
};
