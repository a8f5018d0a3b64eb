#pragma once

#include "KXNetSDK/session/SessionBase.h"
#include "KXNetSDK/upgrade/UpgradeStatus.h"
#include "os/File.h"

// Uploads a firmware file, and follows the device's reports on it. It does not reconnect.
class CZUTAUpgrade : public CZUTAStreamBase {
public:
    CZUTAUpgrade();

    // For the next Open. Without one, that takes "filename=" from the URL.
    void SetFileName(const std::string& path);
    CUpgradeStatus& Status() { return m_status; }

private:
    int ParseUrl(const CKXUrl& url) override;
    int OnStart() override;
    void OnStop() override;
    void Notify(KXEvent code, int value, int extra = 0) override;
    int SendOpen() override;
    int SendPlay() override { return kOk; }
    bool HasBulkData() const override;
    int SendBulkData() override;
    int OnRecvOpen(const ZUTAMsgHeader& reply) override;
    int OnRecvUpgrade(const ZUTAMsgHeader& reply) override;

    // Under m_mutex.
    std::string m_fileName;

    CUpgradeStatus m_status;
    // Closed once all of it has been sent.
    os::File m_file;
    uint32_t m_size = 0;
    uint32_t m_sent = 0;
    // As far as the device has said: bytes, and percent.
    uint32_t m_received = 0;
    uint32_t m_written = 0;
};
