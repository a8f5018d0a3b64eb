#pragma once

#include "kxbase/KXPacket.h"
#include "os/File.h"

#include <atomic>
#include <vector>

// Reads a file at any offset through one block of memory. Once `cancelled` is set, the file seems to hold nothing,
// which ends any scan.
class CFileWindow {
public:
    CFileWindow(size_t blockSize, const std::atomic<bool>& cancelled) : m_blockSize(blockSize), m_cancelled(cancelled)
    {
    }

    bool Open(const std::string& path);
    void Close();
    uint64_t Size() const { return m_size; }
    // Measures a file that is still being written again; true when it has grown by more than 16 bytes.
    bool TakeGrowth();

    // The bytes from the offset on: at least `count` where the file has them, often more. Valid until the next call.
    ByteSpan Peek(uint64_t offset, size_t count);

    // A packet with those bytes of the file at `packetOffset` of its data, and the zeros after them that decoders read
    // ahead into. Null when the file does not hold them all.
    KXPtr<CPacket> ReadPacket(uint64_t offset, uint64_t count, uint32_t packetOffset);

private:
    bool Holds(uint64_t offset, uint64_t count) const;

    const size_t m_blockSize;
    const std::atomic<bool>& m_cancelled;
    os::File m_file;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_block;
    uint64_t m_blockOffset = 0;
};
