#include "KXNetCtrl/NETBitRate.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXTime.h"

void CNETBitRate::SetBucket(uint16_t milliseconds)
{
    CKXGuard guard(m_lock);
    m_bucketMs = milliseconds;
}

void CNETBitRate::SetWindow(uint16_t milliseconds)
{
    CKXGuard guard(m_lock);
    m_windowMs = milliseconds;
}

int CNETBitRate::AddBytes(uint32_t count)
{
    if (count == 0)
        return kOk;

    CKXGuard guard(m_lock);
    const uint64_t now = KX_GetTickMs();
    Expire(now);
    if (m_buckets.empty() || now - m_buckets.back().start >= m_bucketMs)
        m_buckets.push_back({.start = now});
    m_buckets.back().bytes += count;
    m_total += count;
    return kOk;
}

uint32_t CNETBitRate::GetBitRate()
{
    constexpr uint64_t kBitsPerByte = 8;
    constexpr uint64_t kMsPerSecond = 1000;

    CKXGuard guard(m_lock);
    const uint64_t now = KX_GetTickMs();
    if (m_buckets.empty() || m_buckets.front().start == now)
        return 0;

    const uint64_t rate = m_total * kBitsPerByte * kMsPerSecond / (now - m_buckets.front().start);
    Expire(now);
    return uint32_t(rate);
}

void CNETBitRate::Expire(uint64_t now)
{
    while (!m_buckets.empty() && m_buckets.front().start + m_windowMs < now) {
        m_total -= m_buckets.front().bytes;
        m_buckets.pop_front();
    }
}
