#pragma once

#include "kxbase/KXMutex.h"

#include <cstdint>
#include <deque>

// Measures received bytes over a sliding window. Safe on any thread.
class CNETBitRate : public CKXObject {
public:
    CNETBitRate(uint16_t bucketMs, uint16_t windowMs) : m_bucketMs(bucketMs), m_windowMs(windowMs) {}

    void SetBucket(uint16_t milliseconds);
    void SetWindow(uint16_t milliseconds);

    int AddBytes(uint32_t count);
    // Bits a second. After a silence longer than the window, the first call still sees the old bytes.
    uint32_t GetBitRate();

private:
    struct Bucket {
        uint64_t start = 0;
        uint64_t bytes = 0;
    };

    void Expire(uint64_t now);

    CKXMutex m_lock;
    uint16_t m_bucketMs;
    uint16_t m_windowMs;
    std::deque<Bucket> m_buckets;
    uint64_t m_total = 0;
};
