#include "KXCore/download/DownloadJob.h"

#include "KXCore/KXCore.h"
#include "KXMedia/KXMsg.h"

namespace {

// The reader whose event this thread is relaying, if any.
thread_local const void* t_relayed = nullptr;

} // namespace

DownloadJob::~DownloadJob()
{
    std::vector<KXPtr<IMRVReader>> readers = std::move(m_dropped);
    if (m_reader)
        readers.push_back(std::move(m_reader));
    {
        CKXGuard guard(m_strandedLock);
        std::move(m_stranded.begin(), m_stranded.end(), std::back_inserter(readers));
        m_stranded.clear();
    }
    for (const KXPtr<IMRVReader>& reader : readers)
        LetGo(*reader);
}

DownloadJob::Outbox DownloadJob::EndTurn(os::ThreadId before)
{
    m_turnThread = before;
    Outbox outbox;
    // A turn inside a turn of the same thread leaves all to the outer one.
    if (before == os::CurrentThreadId())
        return outbox;
    outbox.m_job = this;
    std::swap(outbox.m_events, m_held);
    outbox.m_readers = std::move(m_dropped);
    m_dropped.clear();
    return outbox;
}

void DownloadJob::Outbox::Deliver()
{
    if (!m_job)
        return;
    m_events.TellOn(m_job->m_events);
    m_job->LetGo(std::move(m_readers));
}

// A reader's unsubscription waits for its callback on another thread, which may be waiting to emit: for an emission
// that this thread is inside, unless the callback is this thread's own. Such a reader goes with a later delivery.
void DownloadJob::LetGo(std::vector<KXPtr<IMRVReader>> readers)
{
    const bool isEmitting = m_events.IsEmittingHere();
    {
        CKXGuard guard(m_strandedLock);
        if (!isEmitting) {
            std::move(m_stranded.begin(), m_stranded.end(), std::back_inserter(readers));
            m_stranded.clear();
        }
    }
    for (KXPtr<IMRVReader>& reader : readers) {
        if (isEmitting && static_cast<IKXStream*>(reader.Get()) != t_relayed) {
            CKXGuard guard(m_strandedLock);
            m_stranded.push_back(std::move(reader));
        } else {
            LetGo(*reader);
        }
    }
}

void DownloadJob::LetGo(IMRVReader& reader)
{
    reader.Disconnect(this, KXCallback<&DownloadJob::OnEvent>);
    reader.Close();
}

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
    {
        CKXGuard guard(m_sourceLock);
        m_source = static_cast<IKXStream*>(m_reader.Get());
    }
    m_reader->Connect(this, KXCallback<&DownloadJob::OnEvent>);
    return m_reader->Start();
}

// The reader stays subscribed until the turn is over, but its state no longer counts.
void DownloadJob::DropReader()
{
    if (!m_reader)
        return;
    {
        CKXGuard guard(m_sourceLock);
        m_source = nullptr;
    }
    m_dropped.push_back(std::move(m_reader));
    m_bitRate = 0;
}

int DownloadJob::CreateWriter()
{
    m_writer = KXCore_Create<IKXStreamFileW>(IKXStreamFileW::kName, m_localUrl.c_str());
    return m_writer ? m_writer->Connect(this, KXCallback<&DownloadJob::OnEvent>) : kEmpty;
}

// The writer emits only on its caller's thread, so its unsubscription waits for nothing.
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
    OnEvent(m_reader.Get(), KXEvent::PacketReceived, &packet, 0);
    return result;
}

DownloadJob::Pass DownloadJob::Finish(int result, bool isWhole)
{
    DropReader();
    const int closed = DropWriter(isWhole);
    m_error = result != kOk ? result : closed;
    return Pass::Ended;
}

// What comes in a turn, from the writer or from a call of the reader, waits for the turn's end.
void DownloadJob::OnEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    NoteSourceState(sender, code, data);
    if (code == KXEvent::RecordFileClosed && data) {
        const auto& closed = *static_cast<const CKXMsg*>(data);
        if (closed.GetValue() == kOk && closed.Text()) {
            CKXGuard guard(m_fileLock);
            m_lastFile = closed.Text();
        }
    }
    if (m_turnThread == os::CurrentThreadId() && m_held.Hold(sender, code, data, param))
        return;
    const void* const outer = std::exchange(t_relayed, sender);
    m_events.Emit(sender, code, data, param);
    t_relayed = outer;
}

void DownloadJob::NoteSourceState(void* sender, KXEvent code, void* data)
{
    const bool hasValue = code == KXEvent::SourceFailed || code == KXEvent::DeviceLogin;
    if (!hasValue && code != KXEvent::SourceStarted && code != KXEvent::DeviceReconnected &&
        code != KXEvent::DeviceDisconnected)
        return;
    CKXGuard guard(m_sourceLock);
    if (sender && sender == m_source)
        OnSourceState(*static_cast<IMRVReader*>(static_cast<IKXStream*>(sender)), code,
                      hasValue && data ? static_cast<IKXState*>(data)->GetValue() : kOk);
}
