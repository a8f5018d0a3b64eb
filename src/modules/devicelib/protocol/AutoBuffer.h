#pragma once

#include "devicelib/protocol/Packet.h"
#include "kxbase/KXPtr.h"

#include <atomic>

namespace GX_LIB {

// Lives for as long as a holder has it; any thread may let go.
class IReferable {
public:
    virtual ~IReferable() = default;
    void AddRef() { ++m_references; }
    void Release();

private:
    std::atomic<int> m_references = 0;
};

class CAutoBuffer;
using CAutoBufferPtr = KXPtr<CAutoBuffer>;

// A block of bytes that is shared and never copied.
class CAutoBuffer final : public IReferable {
public:
    // Each gives none for an empty block. This one is filled with zeros.
    static CAutoBufferPtr Create(size_t size);
    static CAutoBufferPtr Create(Bytes bytes);

    std::span<uint8_t> Data() { return m_bytes; }

private:
    explicit CAutoBuffer(Bytes bytes) : m_bytes(std::move(bytes)) {}

    Bytes m_bytes;
};

} // namespace GX_LIB
