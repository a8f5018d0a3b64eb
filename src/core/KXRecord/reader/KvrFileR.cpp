/*
 * Finds the records of a ".kvr" file and turns them into numbered frames, an index and a file
 * description. ReadLayout notes the header generation of the first record, and ReadFrame later
 * skips headers of the other one. BuildIndex and SeekFrame both walk the file with NextRecord and
 * number only counted records, so a change to what either accepts must be made for both.
 */
#include "KXRecord/reader/KvrFileR.h"

#include "KXMedia/KXFileDesc.h"
#include "KXRecord/reader/KvrScan.h"

namespace {

// A longer payload marks a false header for the index. Reading still takes one up to the larger limit.
constexpr uint32_t kLongestIndexedPayload = 2 << 20;
constexpr uint32_t kLongestPayload = 10 << 20;
constexpr uint64_t kLongScan = 4 << 20;
constexpr uint64_t kShortScan = 2 << 20;

bool HasUsualLength(const KvrHeader& header)
{
    return header.payloadLength > 0 && header.payloadLength <= kLongestIndexedPayload;
}

// The next whole record for numbering frames; nothing at the end, also when the last record is cut off.
std::optional<KvrHeader> NextRecord(CFileWindow& file, uint64_t& offset)
{
    const std::optional<KvrHeader> header = FindFrameStart(file, offset, file.Size(), HasUsualLength);
    return header && offset + header->RecordSize() <= file.Size() ? header : std::nullopt;
}

// FindLastHeader keeps the last match, so a chance start code inside a payload could win over the
// real last record. The bounds on rate, size, codec and length make that unlikely; an old key
// frame passes without them.
bool IsPlausibleVideo(const KvrHeader& header)
{
    const auto isSize = [](int pixels) { return pixels >= 100 && pixels <= 10'000; };
    const bool isVideo =
        header.IsCounted() || header.Is(KvrHeader::kOtherVideo, KvrHeader::kPicture, KvrHeader::kDevice10);
    return header.Is(KvrHeader::kOldKey) ||
           (isVideo && header.frameRate >= 1 && header.frameRate <= 120 && isSize(header.width) &&
            isSize(header.height) && header.codec <= 64 && header.payloadLength <= kLongestPayload);
}

// An estimate of the frame count from the first and the last key frame, without reading what lies between.
uint64_t ScanTimes(CFileWindow& file)
{
    const auto isDated = [](const KvrHeader& header) { return header.IsKey() || header.Is(KvrHeader::kOldTimeMark); };
    const std::optional<KvrHeader> first = FindFirstHeader(file, kLongScan, isDated);
    const std::optional<KvrHeader> last = first ? FindLastHeader(file, kShortScan, isDated) : std::nullopt;
    // Key frames 59 seconds apart at 25 frames a second give (59 + 1) * 25 = 1500. A clock that
    // was set back gives 0, not a negative count.
    return last ? uint64_t(std::max<int64_t>(last->time.DiffSeconds(first->time) + 1, 0) * last->frameRate) : 0;
}

} // namespace

IKXLocalFileR::Layout CKXKvrFileR::ReadLayout(CFileWindow& file)
{
    const std::optional<KvrHeader> first = FindFirstHeader(file, kLongScan, HasUsualLength);
    m_hasOldHeaders = first ? std::optional(first->IsOld()) : std::nullopt;
    return {.estimatedFrames = ScanTimes(file)};
}

std::optional<FrameIndex> CKXKvrFileR::BuildIndex(CFileWindow& file) const
{
    FrameIndex index;
    int lastRate = 0;
    std::optional<uint64_t> keyOffset;
    uint64_t offset = 0;
    while (const std::optional<KvrHeader> header = NextRecord(file, offset)) {
        if (header->IsKey())
            keyOffset = offset;
        if (header->IsIndexed()) {
            // The first entry gets number 0 even when counted frames come before it, so AtFrame
            // finds an entry for any frame number.
            const uint64_t number = index.entries.empty() ? 0 : index.frameCount;
            // An indexed frame with no key frame before it names itself as its key, and a move to
            // it then plans no second jump.
            index.entries.push_back({offset, keyOffset.value_or(offset), number, header->time.GetPacked()});
            lastRate = header->frameRate;
        }
        // Counted only after the entry is stored, so an entry's number is the count of frames
        // before it.
        index.frameCount += header->IsCounted();
        offset += header->RecordSize();
    }
    if (index.entries.empty())
        return std::nullopt;

    CKXTime end = CKXTime::FromPacked(index.entries.back().packedTime);
    // Extends the end by the whole seconds that the frames from the last entry on take: 60 frames
    // at 25 a second give 60 / 25 = 2, so 2000 ms.
    if (lastRate > 0)
        end.AddMilliseconds(uint32_t((index.frameCount - index.entries.back().frameNumber) / lastRate * 1000));
    index.packedEnd = end.GetPacked();
    return index;
}

std::optional<IKXLocalFileR::Frame> CKXKvrFileR::ReadFrame(CFileWindow& file, uint64_t& position)
{
    // A record of usual length that passes the end is cut off, or not yet written in full; a longer one is false.
    const auto isRecord = [&](const KvrHeader& header) {
        // FindFrameStart advances this same position, so here it is the offset of the header being
        // tested.
        const bool fits = position + header.RecordSize() <= file.Size();
        const bool isLarge = header.payloadLength > kLongestIndexedPayload && header.payloadLength <= kLongestPayload;
        // With no known generation the header is compared with itself, and both generations pass.
        return header.IsOld() == m_hasOldHeaders.value_or(header.IsOld()) &&
               (HasUsualLength(header) || (isLarge && fits));
    };
    const std::optional<KvrHeader> header = FindFrameStart(file, position, file.Size(), isRecord);
    // When the record is not all there, the position stays at its header, so a retry after the
    // file has grown reads it whole.
    KXPtr<CPacket> packet = header ? file.ReadPacket(position, header->RecordSize(), 0) : nullptr;
    if (!packet)
        return std::nullopt;
    const uint64_t offset = std::exchange(position, position + header->RecordSize());
    return Frame{std::move(packet), offset, header->IsCounted() || header->Is(KvrHeader::kDevice10), header->IsOld()};
}

int CKXKvrFileR::SeekFrame(CFileWindow& file, const IndexEntry& entry, uint64_t frame, uint64_t& end)
{
    uint64_t number = entry.frameNumber;
    uint64_t offset = entry.offset;
    while (const std::optional<KvrHeader> header = NextRecord(file, offset)) {
        offset += header->RecordSize();
        // The number rises only for counted records. From an entry numbered 50, frame 52 is the
        // third counted record, and the end is set just behind it, where ReadPacket stops.
        if (header->IsCounted() && number++ == frame) {
            end = offset;
            return kOk;
        }
    }
    return kFailed;
}

void CKXKvrFileR::Describe(CFileWindow& file, CKXFileDesc& desc)
{
    const std::optional<KvrHeader> first = FindFirstHeader(file, kLongScan, &KvrHeader::IsKey);
    if (!first)
        return;
    desc.m_videoCodec = first->codec;
    desc.m_audioCodec = kCodecG711A;
    desc.m_frameRate = first->frameRate;
    desc.m_width = first->width;
    desc.m_height = first->height;
    desc.m_start = first->time;

    // A header dated before the first key frame is not taken for the end. When none qualifies, the
    // descriptor's end is left as it was.
    const auto isEnd = [&](const KvrHeader& header) { return IsPlausibleVideo(header) && header.time >= first->time; };
    if (const std::optional<KvrHeader> last = FindLastHeader(file, kLongScan, isEnd))
        desc.m_end = last->time;
}
