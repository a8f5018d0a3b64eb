#pragma once

#include <cstdint>
#include <vector>

// A frame at which reading can begin.
struct IndexEntry {
    uint64_t offset = 0;
    // Of the key frame that has to be read first; the same offset for a key frame.
    uint64_t keyOffset = 0;
    uint64_t frameNumber = 0;
    uint32_t packedTime = 0;
};

// An index has at least one entry, and they are in the file's order.
struct FrameIndex {
    // The first entry that is not earlier, or else the last one.
    const IndexEntry& AtTime(uint32_t packedTime) const;
    // The last entry at or before the frame; null when there is none.
    const IndexEntry* AtFrame(uint64_t frameNumber) const;
    // The last entry before the offset; null when there is none.
    const IndexEntry* Before(uint64_t offset) const;

    std::vector<IndexEntry> entries;
    uint64_t frameCount = 0;
    uint32_t packedEnd = 0;
};
