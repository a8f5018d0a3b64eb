#pragma once

#include "devicelib/protocol/FramePack.h"
#include "os/Mutex.h"

#include <deque>

namespace GX_LIB {

// Media bytes go in on the network worker; whole frames come out on one delivery thread. At the start, and whenever
// bytes were lost, frames are dropped until one comes with which a decoder can begin.
class CFrameQueue {
public:
    enum class Gate { None, Live, Download };

    explicit CFrameQueue(Gate gate, std::optional<DvrPackedTime> gateTime = std::nullopt)
        : m_gate(gate), m_packer(gateTime)
    {
    }

    // False when the bytes made no sense; the rest of them is dropped.
    bool Feed(ByteSpan bytes);
    // What follows comes from another connection.
    void DropUnfinished();

    size_t Size() const;
    // None when it is empty.
    CAutoBufferPtr Front() const;
    void Pop();
    uint64_t TotalQueued() const;

private:
    void Admit(CAutoBufferPtr frame);

    const Gate m_gate;
    mutable os::Mutex m_lock;
    CFramePack m_packer;
    bool m_isGateOpen = false;
    std::deque<CAutoBufferPtr> m_frames;
    uint64_t m_totalQueued = 0;
};

} // namespace GX_LIB
