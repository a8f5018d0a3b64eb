#include "KXCore/download/DownloadJob.h"

#include "KXCore/KXCore.h"
#include "KXMedia/KXMsg.h"

DownloadJob::Pass DownloadJob::Step()
{
    if (const int result = m_writer ? kOk : CreateWriter(); result != kOk)
        return Finish(result);
    if (m_reader) {
        m_bitRate = m_reader->GetRecvBitRate();
        m_reader->Throttle();
        if (const KXPtr<CPacket> packet = m_reader->GetPacket()) {
            const int result = Move(*packet);
            return result == kOk ? Pass::Moved : Finish(result, false);
        }
    }
    const std::optional<int> result = Advance();
    return result ? Finish(*result) : Pass::Idle;
}

void DownloadJob::Stop()
{
    DropReader();
    DropWriter();
    m_currentBytes = 0;
    m_error = kOk;
}

void DownloadJob::SetKeys(StreamKeys keys)
{
    CKXGuard guard(m_keysLock);
    m_keys = std::move(keys);
}

std::string DownloadJob::GetLastFile() const
{
    CKXGuard guard(m_fileLock);
    return m_lastFile;
}

int DownloadJob::SetBitrate(int value, int second)
{
    return m_reader ? m_reader->SetBitrate(value, second) : kWrongState;
}

int DownloadJob::StartReader(KXPtr<IMRVReader> reader)
{
    m_reader = std::move(reader);
    {
        CKXGuard guard(m_keysLock);
        m_keys.GiveTo(*m_reader);
    }
    m_reader->Connect(this, KXCallback<&DownloadJob::OnEvent>);
    return m_reader->Start();
}

void DownloadJob::DropReader()
{
    if (!m_reader)
        return;
    m_reader->Disconnect(this, KXCallback<&DownloadJob::OnEvent>);
    m_reader->Close();
    m_reader.Reset();
    m_bitRate = 0;
}

int DownloadJob::CreateWriter()
{
    m_writer = KXCore_Create<IKXStreamFileW>(IKXStreamFileW::kName, m_localUrl.c_str());
    return m_writer ? m_writer->Connect(this, KXCallback<&DownloadJob::OnEvent>) : kEmpty;
}

int DownloadJob::DropWriter(bool isWhole)
{
    const KXPtr<IKXStreamFileW> writer = std::move(m_writer);
    if (!writer)
        return kOk;
    const int result = isWhole ? writer->Close() : writer->CloseUnfinished(true);
    writer->Disconnect(this, KXCallback<&DownloadJob::OnEvent>);
    return result;
}

int DownloadJob::Move(CPacket& packet)
{
    if (const int result = PrepareWriter(); result != kOk)
        return result;
    const int result = m_writer->Write(&packet);
    m_currentBytes += packet.GetFrameSize();
    m_events.Emit(m_reader.Get(), KXEvent::PacketReceived, &packet);
    return result;
}

DownloadJob::Pass DownloadJob::Finish(int result, bool isWhole)
{
    DropReader();
    const int closed = DropWriter(isWhole);
    m_error = result != kOk ? result : closed;
    return Pass::Ended;
}

void DownloadJob::OnEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    if (code == KXEvent::SourceFailed || code == KXEvent::DeviceLogin)
        OnSourceState(code, data ? static_cast<IKXState*>(data)->GetValue() : kOk);
    else if (code == KXEvent::SourceStarted || code == KXEvent::DeviceReconnected ||
             code == KXEvent::DeviceDisconnected)
        OnSourceState(code, kOk);
    else if (code == KXEvent::RecordFileClosed && data) {
        const auto& closed = *static_cast<const CKXMsg*>(data);
        if (closed.GetValue() == kOk && closed.Text()) {
            CKXGuard guard(m_fileLock);
            m_lastFile = closed.Text();
        }
    }
    m_events.Emit(sender, code, data, param);
}
