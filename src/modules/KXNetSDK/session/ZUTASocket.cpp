#include "KXNetSDK/session/ZUTASocket.h"

#include <utility>

namespace {

constexpr int kReceiveBufferSize = 262144;
constexpr int kLastSendMs = 2000;
constexpr int kMessageWake = kMessageUser;

CKXSharedPool g_pool(1, "ZUTASocket", kLevelSocket);

} // namespace

int CZUTASocket::AttachPool()
{
    CKXGuard guard(m_poolLock);
    if (m_pool)
        return kWrongState;
    const std::shared_ptr<CKXThreadPool> pool = g_pool.Acquire();
    const int result = pool->Attach(m_context, m_onPolling);
    if (result == kOk)
        m_pool = pool;
    return result;
}

bool CZUTASocket::DetachPool()
{
    std::shared_ptr<CKXThreadPool> pool;
    {
        CKXGuard guard(m_poolLock);
        pool.swap(m_pool);
        m_requests.clear();
    }
    if (pool)
        pool->Detach(m_context, m_onPolling);
    return pool != nullptr;
}

bool CZUTASocket::IsAttached() const
{
    CKXGuard guard(m_poolLock);
    return m_pool != nullptr;
}

int CZUTASocket::PostRequest(Request request)
{
    CKXGuard guard(m_poolLock);
    if (!m_pool)
        return kWrongState;
    m_requests.push_back(std::move(request));
    return m_pool->PostToContext(m_context, kMessageWake);
}

std::vector<CZUTASocket::Request> CZUTASocket::TakeRequests()
{
    CKXGuard guard(m_poolLock);
    return std::exchange(m_requests, {});
}

int CZUTASocket::Open(const std::string& host, uint16_t port)
{
    GetSendBuffer()->Reset();
    if (GetRecvBuffer()->Reserve(kReceiveBufferSize) < 0)
        return kOutOfMemory;
    const int result = CKXSocketTCP::Open(host, port);
    if (result == kOk)
        Socket().SetReceiveBufferSize(kReceiveBufferSize);
    return result;
}

int CZUTASocket::Queue(ByteSpan bytes)
{
    return GetSendBuffer()->AppendData(bytes.data(), int(bytes.size())) < 0 ? kOutOfMemory : kOk;
}

void CZUTASocket::FlushNow()
{
    Send(GetSendBuffer()->CStr(), GetSendBuffer()->Length(), kLastSendMs);
}
