#include "devicelib/channels/UpgradeChannel.h"

#include "devicelib/device/Device.h"
#include "devicelib/protocol/UpgradeFiles.h"
#include "kxbase/KXString.h"
#include "os/Debug.h"

namespace GX_LIB {

namespace {

constexpr uint32_t kMostBytesAhead = 204'800;
constexpr int kAheadRestMs = 20;
constexpr int kBusyBlockRestMs = 1;
constexpr int kBusyEndRestMs = 10;
constexpr int kMostEndTries = 200;

} // namespace

int CDvrUpgradeChannel::OnData(const DvrPacket& packet)
{
    constexpr int kProgressPhase = 2;
    const std::string text = packet.Text(9, 5);
    int answer = 1;
    if (text == "start")
        answer = Report(UpgradeEvent::Accepted);
    else if (text == "right")
        answer = Report(UpgradeEvent::Succeeded);
    else if (text == "error" && !m_isRefused.exchange(true))
        answer = Report(UpgradeEvent::Failed);
    else if (text.starts_with("size"))
        m_deviceReceived = packet.U32(15);
    else if (packet.U8(24) == kProgressPhase)
        answer = Report(UpgradeEvent::DeviceProgress, packet.U8(26));
    return CountUnlessRefused(packet, answer);
}

int CDvrUpgradeChannel::SetOption(int, const void*, int)
{
    if (!m_isStarted)
        m_isStarted = m_thread.Create([this] { UploadThreadProc(); });
    return m_isStarted;
}

bool CDvrUpgradeChannel::Close()
{
    const bool wasOpen = CDvrChannel::Close();
    m_thread.Wake();
    return wasOpen;
}

void CDvrUpgradeChannel::JoinUpload()
{
    m_thread.Terminate();
}

void CDvrUpgradeChannel::UploadThreadProc()
{
    const UpgradeValues& upgrade = Param().Get<UpgradeValues>();
    const bool isUploaded = IsCalibrationPath(upgrade.path) ? UploadCalibration(upgrade) : UploadFirmware(upgrade);
    // A refusal has been told already.
    if (!isUploaded && !m_isRefused.exchange(true))
        Report(UpgradeEvent::Failed);
}

bool CDvrUpgradeChannel::UploadFirmware(const UpgradeValues& upgrade)
{
    os::File file;
    if (!file.Open(upgrade.path, os::File::Mode::Read) || !UploadFile(file, upgrade, {}))
        return false;
    // A device that has the whole file is told so even after a stop, but not after it has refused the file.
    return m_bytesSent < upgrade.size || m_isRefused || SendEnd(upgrade, {});
}

bool CDvrUpgradeChannel::UploadCalibration(UpgradeValues upgrade)
{
    upgrade.kind = kUpgradeOtherFile;
    for (const CalibrationFile& table : ListCalibrationFiles(upgrade.path)) {
        os::DebugOutput(KX_Format("-------------->param.filename = %s\n", table.path.c_str()).c_str());
        os::File file;
        if (m_isRefused)
            return true;
        if (!file.Open(table.path, os::File::Mode::Read))
            continue;
        upgrade.size = uint32_t(file.Size());
        if (file.Size() > kLargestUpgrade || !UploadFile(file, upgrade, table.tag))
            return false;
    }
    return IsClosed() || m_isRefused || SendEnd(upgrade, {.marker = 1});
}

bool CDvrUpgradeChannel::UploadFile(os::File& file, const UpgradeValues& upgrade, CalibrationTag tag)
{
    m_bytesSent = m_blockNumber = 0;
    Bytes block;
    while (m_bytesSent < upgrade.size && !IsClosed() && !m_isRefused) {
        block.resize(std::min<size_t>(kUpgradeBlockSize, upgrade.size - m_bytesSent));
        if (file.Read(block) != block.size())
            return false;
        const uint32_t received = m_deviceReceived;
        if (received > 0 && m_bytesSent > uint64_t(received) + kMostBytesAhead)
            m_thread.Rest(kAheadRestMs);
        if (SendBlock(BuildUpgradeData(upgrade.kind, m_blockNumber, block, tag)) < 0)
            return IsClosed();
        ++m_blockNumber;
        m_bytesSent += uint32_t(block.size());
        Report(UpgradeEvent::BlockSent, int(m_bytesSent), &upgrade.size);
    }
    return true;
}

SendResult CDvrUpgradeChannel::SendBlock(const DvrRequest& block)
{
    while (!IsClosed()) {
        const SendResult result = DvrSendRequest(Device(), block);
        if (result != kSendQueueFull)
            return result;
        m_thread.Rest(kBusyBlockRestMs);
    }
    return kSendFailed;
}

bool CDvrUpgradeChannel::SendEnd(const UpgradeValues& upgrade, CalibrationTag tag)
{
    for (int tries = 1;; ++tries) {
        const SendResult result = DvrSendRequest(Device(), BuildUpgradeEnd(upgrade, m_blockNumber, tag));
        if (result != kSendQueueFull || tries == kMostEndTries || IsClosed())
            return result >= 0;
        m_thread.Rest(kBusyEndRestMs);
    }
}

int CDvrUpgradeChannel::Report(UpgradeEvent event, int figure, const uint32_t* fileSize)
{
    return Call(fileSize, figure, int(event));
}

} // namespace GX_LIB
