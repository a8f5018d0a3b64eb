#include "ZUTANetSDK/DVRDevice.h"

int IDVRDevice::Start(CKXThreadPool& pool)
{
    const CKXGuard guard(m_lock);
    if (m_pool)
        return kWrongState;
    m_pool = &pool;
    return pool.Attach(this, KXCallback<&IDVRDevice::OnPolling>);
}

void IDVRDevice::Stop()
{
    std::unique_lock lock(m_lock);
    CKXThreadPool* pool = std::exchange(m_pool, nullptr);
    lock.unlock();
    if (pool)
        pool->Detach(this, KXCallback<&IDVRDevice::OnPolling>);
}

bool IDVRDevice::IsFor(const CKXUrl& url) const
{
    return url.Host() == m_url.Host() && url.Port() == m_url.Port() && url.User() == m_url.User() &&
           url.Password() == m_url.Password();
}

int IDVRDevice::OpenStream(std::shared_ptr<IDVRStreamLive>& stream, int channel, int streamType, bool isSmart)
{
    if (streamType < 0 || streamType >= kSessionCount)
        return kNotFound;
    const CKXGuard guard(m_lock);
    if (!m_pool)
        return kWrongState;
    std::weak_ptr<IDVRStreamLive>& slot = m_streams[{channel, streamType}];
    if ((stream = slot.lock()))
        return kOk;
    slot = stream = isSmart ? std::make_shared<IDVRStreamSmart>(m_url, GetClient(streamType), channel, streamType)
                            : std::make_shared<IDVRStreamLive>(m_url, GetClient(streamType), channel, streamType);
    return kOk;
}

std::shared_ptr<IDVRClient> IDVRDevice::GetClient(int index)
{
    std::shared_ptr<IDVRClient> session = m_sessions[size_t(index)].lock();
    if (!session) {
        m_sessions[size_t(index)] = session = std::make_shared<IDVRClient>(m_url, index, m_customId);
        if (index == 0)
            session->Signal().Connect(this, KXCallback<&IDVRDevice::Relay>);
    }
    return session;
}

void IDVRDevice::OnPolling(const CKXMessageT*, uint64_t, int* wait)
{
    std::unique_lock lock(m_lock);
    std::erase_if(m_streams, [](const auto& entry) { return entry.second.expired(); });
    const auto sessions = m_sessions;
    const auto streams = m_streams;
    lock.unlock();

    for (const auto& each : sessions) {
        if (const auto session = each.lock())
            session->OnPolling(wait);
    }
    for (const auto& [key, each] : streams) {
        if (const auto stream = each.lock())
            stream->Step(wait);
    }
}
