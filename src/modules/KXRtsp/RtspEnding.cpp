/*
 * Keeps a session that its client has dropped going until its last exchange with the server is
 * over. Begin makes an object that owns the socket and the session and holds the worker; its
 * constructor lists the URL and ends the session, OnPolling carries on the exchange, and the
 * object then deletes itself. IsEnding and WaitForAll look only at the shared list of URLs, which
 * has its own mutex.
 */
#include "KXRtsp/RtspEnding.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

constexpr int kPassMs = 5;

// The URLs of the sessions that are ending. Never destroyed, as the last may end on the worker's thread at any time.
struct Endings {
    os::Mutex mutex;
    os::Condition ended;
    // Two clients may be ending the same URL, and each has its own entry. The destructor erases by
    // iterator, as erasing by value would remove both.
    std::multiset<std::string> urls;
};

Endings& TheEndings()
{
    static Endings& endings = *new Endings;
    return endings;
}

} // namespace

void RtspEnding::Begin(const std::string& url, std::unique_ptr<CRTSPSocket> socket,
                       std::unique_ptr<RtspSession> session, RtspWorker& worker)
{
    auto* ending = new RtspEnding(url, std::move(socket), std::move(session), worker);
    if (ending->m_session->HasEnded() || worker.pool.Attach(ending, KXCallback<&RtspEnding::OnPolling>) != kOk)
        delete ending;
}

bool RtspEnding::IsEnding(const std::string& url)
{
    Endings& endings = TheEndings();
    const std::lock_guard lock(endings.mutex);
    return endings.urls.contains(url);
}

void RtspEnding::WaitForAll()
{
    Endings& endings = TheEndings();
    const std::lock_guard lock(endings.mutex);
    // Waits at most 2000 ms, twice the longest ending.
    endings.ended.Wait(endings.mutex, int(kMostMs) * 2, [&] { return endings.urls.empty(); });
}

RtspEnding::RtspEnding(const std::string& url, std::unique_ptr<CRTSPSocket> socket,
                       std::unique_ptr<RtspSession> session, RtspWorker& worker)
    : m_worker(worker.shared_from_this()), m_url(url), m_socket(std::move(socket)), m_session(std::move(session))
{
    {
        Endings& endings = TheEndings();
        const std::lock_guard lock(endings.mutex);
        endings.urls.insert(m_url);
    }
    // Comes last, since the session may call back into QueueRequest, which needs m_socket.
    m_session->End(*this);
}

RtspEnding::~RtspEnding()
{
    // The server sees the connection close before the next session of the URL may start.
    m_session.reset();
    m_socket.reset();
    Endings& endings = TheEndings();
    const std::lock_guard lock(endings.mutex);
    endings.urls.erase(endings.urls.find(m_url));
    endings.ended.NotifyAll();
}

void RtspEnding::OnPolling(const CKXMessageT*, uint64_t, int* wait)
{
    if (!IsOver()) {
        *wait = std::min(*wait, kPassMs);
        return;
    }
    m_worker->pool.Detach(this, KXCallback<&RtspEnding::OnPolling>);
    // No member may be used after this. Detaching comes first, so that the pool holds no pointer
    // to a deleted object.
    delete this;
}

bool RtspEnding::IsOver()
{
    if (m_deadline.IsExpired())
        return true;
    const int exchanged = m_socket->Exchange(m_worker->watcher);
    const int consumed = exchanged < 0 ? exchanged : m_session->OnReceived(m_socket->Received());
    if (consumed < 0)
        return true;
    m_socket->Consume(consumed);
    return m_session->HasEnded();
}
