#include "devicelib/net/NetManager.h"

#include "devicelib/net/OSWrappers.h"
#include "devicelib/net/ReadWriteMutex.h"

#include <algorithm>
#include <mutex>

namespace GX_LIB {

namespace {

// The longest that a new socket, or a send that could not finish at once, waits to be noticed.
constexpr int kPollMs = 10;
constexpr size_t kReceiveBufferSize = 65536;
constexpr uint32_t kFirstPort = 10000;
constexpr uint32_t kPortCount = 10000;

class Worker {
public:
    bool Start()
    {
        return m_thread.Create([this] { Run(); });
    }
    void Stop() { m_thread.Terminate(); }

    void Add(CPerHandleData record)
    {
        CReadWriteMutexLock lock(m_handlesLock, CReadWriteMutexLock::kWrite);
        m_handles.push_back(std::move(record));
        m_thread.Wake();
    }

    void Remove(const IOListener& listener)
    {
        CReadWriteMutexLock lock(m_handlesLock, CReadWriteMutexLock::kWrite);
        std::erase_if(m_handles, [&](const CPerHandleData& record) { return record.listener == &listener; });
    }

    uint16_t NextPort() { return uint16_t(kFirstPort + ++m_ports % kPortCount); }
    int NextConnection() { return ++m_connections; }

private:
    struct Watch {
        std::vector<CPerHandleData> records;
        os::SocketSet readable, writable;
    };

    void Run()
    {
        std::vector<uint8_t> buffer(kReceiveBufferSize);
        while (!m_thread.IsStopping()) {
            Watch watch = GatherInterests();
            const int ready = os::Select(&watch.readable, &watch.writable, nullptr, kPollMs);
            if (ready > 0)
                Serve(watch, buffer);
            else if (ready < 0)
                m_thread.Rest(watch.records.empty() ? os::kInfinite : kPollMs);
        }
    }

    Watch GatherInterests()
    {
        CReadWriteMutexLock lock(m_handlesLock, CReadWriteMutexLock::kRead);
        Watch watch{.records = m_handles};
        for (const CPerHandleData& record : m_handles) {
            const IOListener::Interest interest = record.listener->GetInterest();
            if (interest.read)
                watch.readable.Add(record.socket->Handle());
            if (interest.write)
                watch.writable.Add(record.socket->Handle());
        }
        return watch;
    }

    void Serve(const Watch& watch, std::span<uint8_t> buffer)
    {
        for (const CPerHandleData& record : watch.records) {
            const os::SocketHandle handle = record.socket->Handle();
            if (!watch.readable.Contains(handle) && !watch.writable.Contains(handle))
                continue;
            CReadWriteMutexLock lock(m_handlesLock, CReadWriteMutexLock::kRead);
            const auto isSame = [&](const CPerHandleData& other) { return other.socket == record.socket; };
            if (std::any_of(m_handles.begin(), m_handles.end(), isSame))
                record.listener->OnRead(buffer);
        }
    }

    CReadWriteMutex m_handlesLock;
    std::vector<CPerHandleData> m_handles;
    std::atomic<uint32_t> m_ports = 0;
    std::atomic<int> m_connections = 0;
    COSThread m_thread;
};

os::Mutex g_workerLock;

// Never destroyed, as no thread may be joined while the library unloads.
std::shared_ptr<Worker>& WorkerSlot()
{
    static auto& slot = *new std::shared_ptr<Worker>;
    return slot;
}

std::shared_ptr<Worker> CurrentWorker()
{
    std::lock_guard lock(g_workerLock);
    return WorkerSlot();
}

} // namespace

bool CNetManager::Init()
{
    std::lock_guard lock(g_workerLock);
    if (WorkerSlot())
        return true;
    if (!os::StartNetwork())
        return false;
    auto worker = std::make_shared<Worker>();
    if (!worker->Start()) {
        os::StopNetwork();
        return false;
    }
    WorkerSlot() = std::move(worker);
    return true;
}

void CNetManager::Uninit()
{
    std::shared_ptr<Worker> worker = CurrentWorker();
    if (!worker)
        return;
    // It stays reachable until it has ended, so that a removal still waits for its last pass.
    worker->Stop();
    std::lock_guard lock(g_workerLock);
    WorkerSlot().reset();
    worker.reset();
    os::StopNetwork();
}

bool CNetManager::AddHandle(CPerHandleData record)
{
    const auto worker = CurrentWorker();
    if (!worker || !record.socket || !record.socket->IsOpen())
        return false;
    worker->Add(std::move(record));
    return true;
}

void CNetManager::RemoveHandle(const IOListener& listener)
{
    if (const auto worker = CurrentWorker())
        worker->Remove(listener);
}

uint16_t CNetManager::NextPort()
{
    const auto worker = CurrentWorker();
    return worker ? worker->NextPort() : 0;
}

int CNetManager::NextConnection()
{
    const auto worker = CurrentWorker();
    return worker ? worker->NextConnection() : 0;
}

} // namespace GX_LIB
