#pragma once

#include "devicelib/channels/Channel.h"
#include "devicelib/net/OSWrappers.h"
#include "devicelib/net/TPObject.h"
#include "os/File.h"

namespace GX_LIB {

// The callback's value. Its length is the figure that the event names, and there is no data.
enum class UpgradeEvent {
    BlockSent, // the bytes of the file so far; `data` points to the file's size, a uint32_t
    Accepted,
    Succeeded,
    Failed,
    DeviceProgress, // the device's own figure
};

// Uploads firmware, or calibration tables, from a thread of its own. The callback runs on that thread and on the
// network worker. One owner at a time starts and joins the upload.
class CDvrUpgradeChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    // Starts the upload, whatever the option, unless it was started before. 1, or 0 when there is no thread for it.
    int SetOption(int option, const void* data, int length) override;
    // Also makes the upload end, without waiting for that.
    bool Close() override;
    // After Close. Not for the callback, for which the thread may be waiting.
    void JoinUpload();
    // The device has answered "error"; the upload ends at its next block.
    bool IsRefused() const { return m_isRefused; }

private:
    void UploadThreadProc();
    // These are false when the upload has failed, and true also when it was stopped.
    bool UploadFirmware(const UpgradeValues& upgrade);
    bool UploadCalibration(UpgradeValues upgrade);
    bool UploadFile(os::File& file, const UpgradeValues& upgrade, CalibrationTag tag);
    bool SendEnd(const UpgradeValues& upgrade, CalibrationTag tag);

    SendResult SendBlock(const DvrRequest& block);
    int Report(UpgradeEvent event, int figure = 0, const uint32_t* fileSize = nullptr);

    std::atomic<uint32_t> m_deviceReceived = 0; // 0 until the device tells
    // The device has answered "error": whatever is left of the file would be thrown away.
    std::atomic<bool> m_isRefused = false;

    // The upload thread's, and of the file in hand.
    uint32_t m_bytesSent = 0;
    uint32_t m_blockNumber = 0;

    bool m_isStarted = false;
    COSThread m_thread;
};

} // namespace GX_LIB
