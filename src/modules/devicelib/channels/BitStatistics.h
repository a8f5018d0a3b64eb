#pragma once

#include "os/Mutex.h"

#include <array>

namespace GX_LIB {

// A byte rate over the last five seconds. Safe on any thread.
class CBitStatistics {
public:
    void Reset();
    void Add(uint64_t bytes);
    // Bytes per second.
    uint64_t Rate() const;

private:
    struct Window {
        uint64_t start = 0; // 0 while unused
        uint64_t bytes = 0;

        bool IsWithin(uint64_t spanMs, uint64_t now) const { return start != 0 && now - start <= spanMs; }
    };

    static constexpr size_t kWindows = 5;
    static constexpr uint64_t kWindowMs = 1000;

    mutable os::Mutex m_lock;
    std::array<Window, kWindows> m_windows{};
};

} // namespace GX_LIB
