#pragma once

#include "KXNetSDK/session/SessionBase.h"
#include "KXNetSDK/session/SessionUrl.h"

// Plays a recording or a stored picture. A seek starts the flow: a time span makes its own, while a file that is
// opened by name waits for the owner's first. It does not reconnect, and stays connected after EndOfFile.
class CZUTAStreamFile : public CZUTAStreamBase {
public:
    CZUTAStreamFile();

    int SetBitrate(int value, int second) override;
    int Pause() override;
    int Resume() override;
    // While streaming; and for the start of the flow.
    int SetDirection(int direction, int speed) override;
    int SetSpeed(int direction, int speed) override;
    // Frames are held back until the device has answered. Of the seeks that have not yet left, the last one counts.
    int Seek(const CKXTime& time) override;

private:
    int ParseUrl(const CKXUrl& url) override;
    void OnStop() override;
    int SendOpen() override;
    int SendPlay() override;

    int OnRecvEnd() override;
    int OnRecvPause(const ZUTAMsgHeader& reply) override { return NotifyRefusal(KXEvent::PauseRefused, reply); }
    int OnRecvResume(const ZUTAMsgHeader& reply) override { return NotifyRefusal(KXEvent::ResumeRefused, reply); }
    int OnRecvBitrate(const ZUTAMsgHeader& reply) override { return NotifyRefusal(KXEvent::BitrateRefused, reply); }
    int OnRecvSeek(const ZUTAMsgHeader& reply) override;
    int OnRecvExtended(const ZUTAMsgHeader& reply, ByteSpan parameters) override;

    int SendOpenByName(const KXRecordDescriptor& descriptor);
    int SendOpenByTime();
    int ApplyPendingSeek();
    int SeekTime(const CKXTime& time);
    int SendPlaySpeed(int direction, int speed);
    void SendPause() { Send(ZUTARequest(ZUTACommand::Pause)); }
    void SendResume() { Send(ZUTARequest(ZUTACommand::Resume)); }
    void SendBitrate(int value);

    SessionFile m_file;
    // The device has accepted the open.
    bool m_isOpen = false;

    // Under m_mutex.
    std::optional<CKXTime> m_pendingSeek;
    int m_direction = 1;
    int m_speed = 1;
};
