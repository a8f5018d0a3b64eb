#pragma once

#include "KXCore/HeldEvents.h"
#include "KXCore/source/MRVReader.h"
#include "KXMedia/KXStreamFileW.h"
#include "kxbase/KXSettings.h"
#include "os/Thread.h"

#include <optional>

// Moves packets from a reader to a local file writer. A derived class says what is read, and when it is over.
// Its owner calls it in turns (InTurn), one thread at a time, under a lock of its own; the getters and SetKeys are for
// any thread. A file whose write fails is closed as unfinished.
class DownloadJob {
public:
    // What a turn put off until its owner's lock is released: the events that it heard, and the readers that it
    // dropped, whose unsubscription waits for their callbacks.
    class Outbox {
    public:
        Outbox() = default;
        Outbox(Outbox&&) = default;
        Outbox& operator=(Outbox&&) = default;

        // With no lock held, as subscribers may call the download.
        void Deliver();

    private:
        friend class DownloadJob;
        DownloadJob* m_job = nullptr;
        CKXHeldEvents m_events;
        std::vector<KXPtr<IMRVReader>> m_readers;
    };

    // Gets the events of readers and writer, on their threads, and each packet that was written.
    DownloadJob(std::string localUrl, IKXSignal& events) : m_localUrl(std::move(localUrl)), m_events(events) {}
    virtual ~DownloadJob();

    // Runs work, a call of Step, Stop or SetBitrate, on this thread. The job must outlive the outbox's delivery.
    template <class Work>
    Outbox InTurn(Work&& work);

    enum class Pass { Moved, Idle, Ended };
    Pass Step();
    // Lets go of reader and writer, and forgets errors. A later Step goes on afresh.
    virtual void Stop();

    void SetKeys(StreamKeys keys);
    int SetBitrate(int value, int second);
    int GetError() const { return m_error; }
    uint32_t GetBitRate() const { return m_bitRate; }
    virtual uint64_t GetBytes() const { return m_currentBytes; }
    virtual int GetPercent() const { return 0; }
    // The name that the last file which was closed whole has taken, which may be a free one beside a file of that
    // name; empty before.
    std::string GetLastFile() const;

protected:
    // Called when there is a writer and no packet. Gives the download's result once it is over.
    virtual std::optional<int> Advance() = 0;
    // Called before each packet is written. An error ends the download.
    virtual int PrepareWriter() { return kOk; }
    // From the current reader only, on its source's thread: the value of SourceFailed or DeviceLogin; 0 for
    // SourceStarted, DeviceReconnected and DeviceDisconnected.
    virtual void OnSourceState(IMRVReader& reader, KXEvent code, int value) = 0;

    int StartReader(KXPtr<IMRVReader> reader);
    // In a turn.
    void DropReader();

    const std::string m_localUrl;
    KXPtr<IMRVReader> m_reader;
    KXPtr<IKXStreamFileW> m_writer;
    // Frame sizes since the current source began.
    std::atomic<uint64_t> m_currentBytes = 0;
    std::atomic<int> m_error = kOk;

private:
    Outbox EndTurn(os::ThreadId before);
    void LetGo(std::vector<KXPtr<IMRVReader>> readers);
    void LetGo(IMRVReader& reader);
    int CreateWriter();
    // The file that it has open is whole, or is left unfinished.
    int DropWriter(bool isWhole = true);
    int Move(CPacket& packet);
    Pass Finish(int result, bool isWhole = true);
    void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void NoteSourceState(void* sender, KXEvent code, void* data);

    IKXSignal& m_events;
    std::atomic<uint32_t> m_bitRate = 0;
    mutable CKXMutex m_fileLock;
    std::string m_lastFile;
    CKXMutex m_keysLock;
    StreamKeys m_keys = StreamKeys::From(KX_GetDefaultKey().c_str(), KX_GetDefaultKey().c_str(), nullptr);

    // The thread whose turn it is; what it hears and drops meanwhile is its alone.
    std::atomic<os::ThreadId> m_turnThread = os::kNoThread;
    CKXHeldEvents m_held;
    std::vector<KXPtr<IMRVReader>> m_dropped;
    // Readers whose callbacks may be waiting for an emission that the thread which dropped them was inside. A leaf.
    CKXMutex m_strandedLock;
    std::vector<KXPtr<IMRVReader>> m_stranded;
    // The reader whose state counts, against a callback of one just dropped. A leaf.
    CKXMutex m_sourceLock;
    const void* m_source = nullptr;
};

template <class Work>
DownloadJob::Outbox DownloadJob::InTurn(Work&& work)
{
    const os::ThreadId before = m_turnThread.exchange(os::CurrentThreadId());
    work();
    return EndTurn(before);
}
