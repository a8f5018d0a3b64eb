#include "KXNetSDK/session/UploadSession.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr uint32_t kBlockSize = 32768;
constexpr int64_t kMostUnconfirmed = 204800;

enum class Report : uint8_t { Received = 1, Writing = 2, Succeeded = 3, Failed = 4 };

} // namespace

CZUTAUpgrade::CZUTAUpgrade() : CZUTAStreamBase(ZUTASessionKind::Upload)
{
    SetAutoReconnect(false);
}

void CZUTAUpgrade::SetFileName(const std::string& path)
{
    CKXGuard guard(m_mutex);
    m_fileName = path;
}

int CZUTAUpgrade::ParseUrl(const CKXUrl& url)
{
    CKXGuard guard(m_mutex);
    if (m_fileName.empty()) {
        std::string_view rest = KX_TextAfter(url.Path(), "filename=").value_or("");
        m_fileName = KX_TakeUntil(rest, '&');
    }
    return m_fileName.empty() ? kBadArgument : kOk;
}

int CZUTAUpgrade::OnStart()
{
    KX_Log("p = %p,CZUTAUpgrade::OnStart", static_cast<void*>(this));
    m_status.Reset(kUpgradeIdle);
    return CZUTAStreamBase::OnStart();
}

void CZUTAUpgrade::OnStop()
{
    CZUTAStreamBase::OnStop();
    m_file.Close();
    KX_Log("p = %p,CZUTAUpgrade::OnStop", static_cast<void*>(this));
}

// A page sees only the state. A device that has the whole file may hang up to restart, which is left to the watchdog;
// and one that speaks no sessions gets the file another way.
void CZUTAUpgrade::Notify(KXEvent code, int value, int extra)
{
    const bool isFailure = code == KXEvent::SourceFailed || (code == KXEvent::SetupRefused && value != kNotSupported);
    const KXUpgradeState state = m_status.GetState();
    if (isFailure && (state == kUpgradeIdle || state == kUpgradeTransferring))
        m_status.SetState(kUpgradeFailed);
    CZUTAStreamBase::Notify(code, value, extra);
}

int CZUTAUpgrade::SendOpen()
{
    CKXGuard guard(m_mutex);
    if (!m_file.Open(m_fileName, os::File::Mode::Read) || m_file.Size() > UINT32_MAX)
        return kFileNotOpened;
    m_size = uint32_t(m_file.Size());
    m_sent = m_received = m_written = 0;
    ZUTARequest request(ZUTACommand::OpenUpload, Credentials());
    request.Fields().U32(m_size);
    return SendOpenRequest(request);
}

int CZUTAUpgrade::OnRecvOpen(const ZUTAMsgHeader& reply)
{
    if (reply.Status() != 0)
        return Fail(reply.Status());
    BeginStreaming();
    m_status.Reset(kUpgradeTransferring);
    Notify(KXEvent::SourceStarted, kOk);
    return kOk;
}

// Some devices never report a count, so only one that has is waited for.
bool CZUTAUpgrade::HasBulkData() const
{
    const bool isAhead = m_received > 0 && int64_t(m_sent) - m_received > kMostUnconfirmed;
    return IsStreaming() && m_file.IsOpen() && !isAhead;
}

int CZUTAUpgrade::SendBulkData()
{
    std::vector<uint8_t> block(std::min(kBlockSize, m_size - m_sent));
    if (m_file.Read(block) != block.size())
        return Fail(kFileNotOpened);
    if (const int result = Send(ZUTARequest(ZUTACommand::UploadData, block)); result != kOk)
        return result;
    m_sent += uint32_t(block.size());
    KX_Log("=========SEND DATA = %d, total len = %d\n", int(m_sent), int(m_size));
    if (m_sent < m_size)
        return kOk;
    m_file.Close();
    return block.empty() ? kOk : Send(ZUTARequest(ZUTACommand::EndUpload));
}

int CZUTAUpgrade::OnRecvUpgrade(const ZUTAMsgHeader& reply)
{
    ByteReader fields = reply.Fields();
    const Report report{fields.U8()};
    const uint32_t value = fields.U32();
    switch (report) {
    case Report::Received:
        m_received = value;
        if (m_status.GetState() == kUpgradeTransferring)
            m_status.SetTransferred(m_received, m_size);
        break;
    case Report::Writing: m_status.SetWritten(m_written = value); break;
    case Report::Succeeded:
    case Report::Failed:
        m_status.SetWritten(m_written);
        m_status.SetState(report == Report::Succeeded ? kUpgradeSucceeded : kUpgradeFailed);
        break;
    }
    KX_Log("==>ID:%p ,m_upgradestatus ID=%p ,@@@@@@@@@@@RECVLEN = %d, progress = %d, status = %d\n",
           static_cast<void*>(this), static_cast<void*>(&m_status), int(m_received), int(m_written),
           m_status.GetState());
    return kOk;
}
