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
    CKXGuard control(m_controlLock);
    const std::shared_ptr<DownloadJob> job = Job();
    if (!job)
        return kOk;
    m_pool->Detach(this, KXCallback<&IMRVDownload::OnPoolPass>);
    CKXGuard step(m_stepLock);
    SetOnlyState(kStreamOpened);
    job->Stop();
    return kOk;
}

int IMRVDownload::Close()
{
    CKXGuard control(m_controlLock);
    Stop();
    CKXGuard guard(m_mutex);
    m_job.reset();
    ClearAllStates();
    return kOk;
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
    CKXGuard step(m_stepLock);
    const std::shared_ptr<DownloadJob> job = Job();
    return job ? job->SetBitrate(value, second) : kWrongState;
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

void IMRVDownload::OnPoolPass(const CKXMessageT* message, uint64_t, int* wait)
{
    if (message || TestState(kStreamEnded))
        return;
    CKXGuard step(m_stepLock);
    switch (Job()->Step()) {
    case DownloadJob::Pass::Moved: *wait = 0; break;
    case DownloadJob::Pass::Idle: *wait = std::min(*wait, kIdleWaitMs); break;
    case DownloadJob::Pass::Ended: SetState(kStreamEnded); break;
    }
}
