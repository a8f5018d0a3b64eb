#pragma once

#include "KXNetSDK/session/SessionBase.h"
#include "KXNetSDK/session/SessionUrl.h"

// The live video and sound of one channel: "idc=%u&ids=%u". With "reqdata=0" it opens without asking for media.
class CZUTAStreamLive : public CZUTAStreamBase {
public:
    CZUTAStreamLive() : CZUTAStreamBase(ZUTASessionKind::Live) {}

    // Switches to the sub-stream with this "ids" number. A refusal is reported as SourceFailed, and the old one runs
    // on.
    int SendData(intptr_t ids) override;
    int RequestKeyFrame() override;
    // The device holds the media back meanwhile. Before streaming, the last of these waits for its turn.
    int Pause() override { return AskForFlow(Flow::Held); }
    int Resume() override { return AskForFlow(Flow::Running); }

    // The device's own commands, which are carried as given. The first block of user data has room for 18 bytes.
    int SendUserData(int kind, ByteSpan first, ByteSpan second) override;
    int SendRequest(int first, int second) override;
    // Only the kind and the first byte travel.
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third) override;

private:
    enum class Flow : uint8_t { Held = 0, Running = 1, Unchanged };

    int ParseUrl(const CKXUrl& url) override;
    void OnStop() override;
    int SendSetup() override;
    int SendOpen() override;
    int SendPlay() override { return OnSendPlay(Flow::Running); }

    int OnRecvPlay(const ZUTAMsgHeader& reply) override;
    int OnRecvPause(const ZUTAMsgHeader& reply) override;
    int OnRecvResume(const ZUTAMsgHeader& reply) override;
    int OnRecvSwitch(const ZUTAMsgHeader& reply) override;
    int OnRecvMakeKeyFrame(const ZUTAMsgHeader& reply) override;
    int OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters) override;

    int AskForFlow(Flow flow);
    int ApplyPending();
    int OnSendPlay(Flow flow);
    void SendSwitch(uint32_t ids);
    void SendMakeKeyFrame() { Send(ZUTARequest(ZUTACommand::MakeKeyFrame)); }
    void SendCommand20(uint8_t kind, uint8_t value);
    void SendExtParam(int first, int second);

    std::atomic<Flow> m_pendingFlow = Flow::Unchanged;
    SessionStream m_stream;
    // The sub-streams of the switches that are not yet answered, oldest first.
    std::deque<uint32_t> m_switches;
};
