/*
 * Finds headers by going from start code to start code until the filter accepts one; the search
 * from the end does this in steps of 32 KB, the last step first.
 */
#include "KXRecord/reader/KvrScan.h"

std::optional<KvrHeader> FindFrameStart(CFileWindow& file, uint64_t& offset, uint64_t limit, const KvrFilter& accepts)
{
    constexpr size_t kStartCodeSize = KvrHeader::kStartCode.size();
    while (offset < limit) {
        const ByteSpan bytes = file.Peek(offset, kFrameHeaderSize);
        const std::optional<KvrHeader> header = KvrHeader::Parse(bytes);
        if (header && accepts(*header))
            return header;
        // Too few bytes for a header means the file ends here for now; the offset stays so that
        // the search can go on later.
        if (bytes.size() < kFrameHeaderSize)
            break;
        // Starting at 1 passes over the header just refused. With no other start code, all but the
        // last kStartCodeSize - 1 bytes are skipped, as a code may begin in those.
        const size_t next = AsText(bytes).find(KvrHeader::kStartCode, 1);
        offset += next != std::string_view::npos ? next : bytes.size() - (kStartCodeSize - 1);
    }
    return std::nullopt;
}

std::optional<KvrHeader> FindFirstHeader(CFileWindow& file, uint64_t within, const KvrFilter& accepts)
{
    uint64_t offset = 0;
    return FindFrameStart(file, offset, within, accepts);
}

std::optional<KvrHeader> FindLastHeader(CFileWindow& file, uint64_t within, const KvrFilter& accepts)
{
    constexpr uint64_t kStep = 32 << 10;
    const uint64_t lowest = file.Size() - std::min(file.Size(), within);
    std::optional<KvrHeader> last;
    for (uint64_t end = file.Size(); !last && end > lowest;) {
        const uint64_t begin = end - std::min(end - lowest, kStep);
        // The limit bounds where a header starts, not where it ends, so one that straddles two
        // steps is found in the step where it begins.
        for (uint64_t offset = begin; const auto header = FindFrameStart(file, offset, end, accepts); ++offset)
            last = header;
        end = begin;
    }
    return last;
}
