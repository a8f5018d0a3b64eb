#include "KXCore/download/MRVDownload.h"

#include "KXCore/download/FileDownload.h"
#include "KXCore/download/LiveDownload.h"
#include "kxbase/KXString.h"

namespace {

constexpr int kIdleWaitMs = 5;

CKXSharedPool g_downloadPool(8, "MRVDownloadPool", kLevelPool);
std::atomic<int> g_downloadCount = 0;

} // namespace

KXPtr<IMRVDownload> IMRVDownload::Create()
{
    if (++g_downloadCount <= kMostDownloads)
        return KXPtr<IMRVDownload>::Adopt(new IMRVDownload);
    --g_downloadCount;
    return nullptr;
}

IMRVDownload::IMRVDownload() : m_pool(g_downloadPool.Acquire()) {}

IMRVDownload::~IMRVDownload()
{
    --g_downloadCount;
}

int IMRVDownload::OpenLive(const char* localUrl, const char* sourceUrl)
{
    if (!localUrl || KX_StrIsEmpty(sourceUrl))
        return kBadArgument;
    return OpenJob(std::make_shared<LiveDownload>(localUrl, sourceUrl, m_signal));
}

int IMRVDownload::OpenFiles(const char* localUrl, const CKXFileDescList* files)
{
    if (!localUrl || !files || files->GetCount() == 0)
        return kBadArgument;
    return OpenJob(std::make_shared<FileDownload>(localUrl, *files, m_signal));
}

int IMRVDownload::OpenJob(std::shared_ptr<DownloadJob> job)
{
    CKXGuard control(m_controlLock);
    CKXGuard guard(m_mutex);
    if (m_job)
        return kWrongState;
    m_job = std::move(job);
    SetState(kStreamOpened);
    return kOk;
}

std::shared_ptr<DownloadJob> IMRVDownload::Job() const
{
    CKXGuard guard(m_mutex);
    return m_job;
}

int IMRVDownload::Start()
{
    CKXGuard control(m_controlLock);
    if (GetStates() != KX_Bit(kStreamOpened))
        return kWrongState;
    SetState(kStreamRunning);
    const int result = m_pool->Attach(this, KXCallback<&IMRVDownload::OnPoolPass>);
    if (result != kOk)
        ClearState(kStreamRunning);
    return result;
}

int IMRVDownload::Stop()
{
    // A subscriber may release the download as it hears that the file is closed. None is had while it is destroyed.
    const KXPtr<IMRVDownload> self = KXTryRetain(this);
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return kOk;
    // Start refuses meanwhile, as the state is not yet back to opened.
    DetachFromPool(!self);
    DownloadJob::Outbox outbox;
    {
        CKXGuard control(m_controlLock);
        CKXGuard step(m_stepLock);
        SetOnlyState(kStreamOpened);
        ++m_stops;
        outbox = job->InTurn([&] { job->Stop(); });
    }
    outbox.Deliver();
    return kOk;
}

int IMRVDownload::Close()
{
    const bool isDestroying = GetRefCount() <= 0;
    Stop();
    {
        CKXGuard control(m_controlLock);
        CKXGuard guard(m_mutex);
        m_job.reset();
        ClearAllStates();
    }
    // For a start that came between the two.
    DetachFromPool(isDestroying);
    return kOk;
}

// A pass that waits to emit waits for an emission that this thread may be inside. Then only the state keeps the pass
// off the job, which the pass holds. A download that goes waits for the pass, which then has no hold of it.
void IMRVDownload::DetachFromPool(bool isDestroying)
{
    const bool canWait = isDestroying || !m_signal.IsEmittingHere();
    m_pool->Detach(this, KXCallback<&IMRVDownload::OnPoolPass>,
                   canWait ? CKXThreadPool::Wait::ForRunningCall : CKXThreadPool::Wait::No);
}

int IMRVDownload::SetKeys(const char* encrypt, const char* decrypt, const char* media)
{
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return kWrongState;
    job->SetKeys(StreamKeys::From(encrypt, decrypt, media));
    return kOk;
}

int IMRVDownload::SetBitrate(int value, int second)
{
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return kWrongState;
    int result = kWrongState;
    DownloadJob::Outbox outbox;
    {
        CKXGuard step(m_stepLock);
        outbox = job->InTurn([&] { result = job->SetBitrate(value, second); });
    }
    outbox.Deliver();
    return result;
}

IMRVDownload::Progress IMRVDownload::GetProgress() const
{
    // The state is read first and written last, so whoever sees the end also sees its error.
    const int state = int(GetStates());
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return {state};
    return {state, job->GetError(), job->GetPercent(), job->GetBytes(), job->GetBitRate()};
}

std::string IMRVDownload::GetLastFile() const
{
    const std::shared_ptr<DownloadJob> job = Job();
    return job ? job->GetLastFile() : std::string();
}

void IMRVDownload::OnPoolPass(const CKXMessageT* message, uint64_t, int* wait)
{
    // A subscriber may release the download as it hears of the pass; none is had while another thread destroys it.
    const KXPtr<IMRVDownload> self = KXTryRetain(this);
    if (!self || message)
        return;
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return;
    DownloadJob::Outbox outbox;
    DownloadJob::Pass pass = DownloadJob::Pass::Idle;
    uint64_t stops = 0;
    {
        CKXGuard step(m_stepLock);
        // A stop that did not wait for this pass came first.
        if (GetStates() != (KX_Bit(kStreamOpened) | KX_Bit(kStreamRunning)))
            return;
        stops = m_stops;
        outbox = job->InTurn([&] { pass = job->Step(); });
    }
    outbox.Deliver();
    switch (pass) {
    case DownloadJob::Pass::Moved: *wait = 0; break;
    case DownloadJob::Pass::Idle: *wait = std::min(*wait, kIdleWaitMs); break;
    case DownloadJob::Pass::Ended: {
        // Once the download has let go of its source, unless a stop came meanwhile.
        CKXGuard step(m_stepLock);
        if (m_stops == stops)
            SetState(kStreamEnded);
        break;
    }
    }
}
