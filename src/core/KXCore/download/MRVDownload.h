#pragma once

#include "KXCore/download/DownloadJob.h"
#include "kxbase/KXThread.h"

class CKXFileDescList;

// A download as the control holds it: a job, its state word, and its place on a worker of "MRVDownloadPool".
// Lock order: m_controlLock, m_stepLock. The getters take neither, as a step may wait seconds for a device's login.
// Neither is held while the download emits, or while a reader that it drops is let go.
class IMRVDownload final : public IKXStream {
public:
    static constexpr int kMostDownloads = 128;

    // Null when that many exist.
    static KXPtr<IMRVDownload> Create();
    ~IMRVDownload() override;

    const char* GetScheme() const override { return "IMRVDownload"; }

    int OpenLive(const char* localUrl, const char* sourceUrl);
    int OpenFiles(const char* localUrl, const CKXFileDescList* files);
    int Start() override;
    int Stop() override;
    int Close() override;
    // For the next source that is opened.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    int SetBitrate(int value, int second) override;

    struct Progress {
        int state = 0;
        int error = kOk;
        int percent = 0;
        uint64_t bytes = 0;
        uint64_t bitsPerSecond = 0;
    };
    Progress GetProgress() const;
    // Of the job: the name that its last whole file took.
    std::string GetLastFile() const;

private:
    IMRVDownload();

    int OpenJob(std::shared_ptr<DownloadJob> job);
    std::shared_ptr<DownloadJob> Job() const;
    void OnPoolPass(const CKXMessageT* message, uint64_t tick, int* wait);
    void DetachFromPool(bool isDestroying);

    const std::shared_ptr<CKXThreadPool> m_pool;
    CKXMutex m_controlLock;
    CKXMutex m_stepLock;
    uint64_t m_stops = 0;               // under m_stepLock
    std::shared_ptr<DownloadJob> m_job; // the pointer is under m_mutex
};
