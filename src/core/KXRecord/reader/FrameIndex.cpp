/*
 * Looks up entries of a frame index, by frame number or offset with a binary search and by time
 * with a linear one.
 */
#include "KXRecord/reader/FrameIndex.h"

#include <algorithm>

namespace {

template <class Predicate>
const IndexEntry* LastOf(const std::vector<IndexEntry>& entries, Predicate holds)
{
    const auto end = std::partition_point(entries.begin(), entries.end(), holds);
    return end == entries.begin() ? nullptr : &*(end - 1);
}

} // namespace

// Times need not rise: a device's clock may have been set while it was recorded.
const IndexEntry& FrameIndex::AtTime(uint32_t packedTime) const
{
    // The search leaves out the last entry, so when none before it fits, the result is that last
    // entry and may be dereferenced. An empty index would break this.
    return *std::find_if(entries.begin(), entries.end() - 1,
                         [&](const IndexEntry& entry) { return entry.packedTime >= packedTime; });
}

const IndexEntry* FrameIndex::AtFrame(uint64_t frameNumber) const
{
    return LastOf(entries, [&](const IndexEntry& entry) { return entry.frameNumber <= frameNumber; });
}

const IndexEntry* FrameIndex::Before(uint64_t offset) const
{
    return LastOf(entries, [&](const IndexEntry& entry) { return entry.offset < offset; });
}
