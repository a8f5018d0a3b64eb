/*
 * Turns an AVI recording into timed packets and into an index of its key frames. ReadLayout comes
 * first: it fills m_header, whose movieEnd decides whether BuildIndex reads the stored index or
 * scans the chunks, and where ReadFrame stops. Times are not stored but derived from two running
 * counts, frames and audio samples, which ReadFrame advances and OnMovedTo sets anew after a jump.
 */
#include "KXRecord/reader/AviFileR.h"

#include "KXMedia/KXFileDesc.h"
#include "KXRecord/format/KvrHeader.h"

namespace {

CKXTime TimeAt(uint64_t milliseconds)
{
    CKXTime time = CKXTime::FromFields(2000, 1, 1);
    time.AddMilliseconds(uint32_t(milliseconds));
    return time;
}

// Whether a parameter set begins within the first bytes, as it does in a key frame.
bool BeginsWithParameterSet(ByteSpan data, int codec)
{
    constexpr size_t kSearched = 100;
    constexpr uint8_t kH265Vps = 0x40;
    constexpr uint8_t kH264TypeMask = 0x1F;
    constexpr uint8_t kH264Sps = 7;
    constexpr size_t kStartCodeSize = KvrHeader::kStartCode.size();
    // The bound keeps the byte after the start code inside the data. A four-byte start code is
    // found too, one position later.
    for (size_t at = 0; at < kSearched && at + kStartCodeSize < data.size(); ++at) {
        const uint8_t unit = data[at + kStartCodeSize];
        if (AsText(data.subspan(at)).starts_with(KvrHeader::kStartCode) &&
            (codec == kCodecH265 ? unit == kH265Vps : (unit & kH264TypeMask) == kH264Sps))
            return true;
    }
    return false;
}

struct Chunk {
    bool isVideo = false;
    uint32_t size = 0;
};

// Gives nothing unless a whole chunk header with one of the two known codes stands at the offset.
// The size is not checked against the file; callers do that.
std::optional<Chunk> ChunkAt(CFileWindow& file, uint64_t offset)
{
    ByteReader in(file.Peek(offset, kAviChunkHeaderSize));
    const std::string_view code = in.Text(4);
    const uint32_t size = in.U32();
    if (!in.Ok() || (code != kAviVideoChunk && code != kAviAudioChunk))
        return std::nullopt;
    return Chunk{code == kAviVideoChunk, size};
}

// The offset moves to the chunk's header. Empty video chunks on the way are counted.
std::optional<Chunk> FindChunk(CFileWindow& file, uint64_t& offset, uint64_t end, uint64_t& emptySlots)
{
    while (offset + kAviChunkHeaderSize <= end) {
        const std::optional<Chunk> chunk = ChunkAt(file, offset);
        if (chunk && chunk->size != 0)
            return chunk;
        const bool isEmptySlot = chunk && chunk->isVideo;
        emptySlots += isEmptySlot;
        // An empty video chunk is stepped over whole; anything else moves the search on by one
        // byte until a known code turns up, which finds the next chunk after damaged data.
        offset += isEmptySlot ? kAviChunkHeaderSize : 1;
    }
    return std::nullopt;
}

} // namespace

IKXLocalFileR::Layout CKXAVIFileR::ReadLayout(CFileWindow& file)
{
    const ByteSpan start = file.Peek(0, AviHeader::kSize);
    // Peek may give more bytes than asked for, or fewer at the end of a short file.
    m_header = AviHeader::Parse(start.first(std::min<size_t>(start.size(), AviHeader::kSize)));
    // Without its index, the header tells how far the file had come when it was last brought up to date.
    if (ByteReader(file.Peek(m_header.movieEnd, 4)).Text(4) != "idx1")
        m_header.movieEnd = 0;
    m_frameNumber = 0;
    m_audioSamples = 0;
    return {.dataStart = AviHeader::kSize};
}

bool CKXAVIFileR::IsKeyFrame(ByteSpan data) const
{
    // Each MJPEG picture stands alone, so a jump may land on any of them.
    return m_header.codec == kCodecMjpeg || BeginsWithParameterSet(data, m_header.codec);
}

std::optional<FrameIndex> CKXAVIFileR::BuildIndex(CFileWindow& file) const
{
    return m_header.movieEnd != 0 ? ReadIndex(file) : ScanChunks(file);
}

// Follows the chunks from size to size and, unlike FindChunk, stops at the first one that is
// unknown or incomplete. What was found up to there still makes an index; without a key frame
// there is none.
std::optional<FrameIndex> CKXAVIFileR::ScanChunks(CFileWindow& file) const
{
    constexpr size_t kKeySearched = 128;
    FrameIndex index;
    for (uint64_t offset = AviHeader::kSize; offset + kAviChunkHeaderSize <= file.Size();) {
        const std::optional<Chunk> chunk = ChunkAt(file, offset);
        const uint64_t dataAt = offset + kAviChunkHeaderSize;
        if (!chunk || dataAt + chunk->size > file.Size())
            break;
        if (chunk->isVideo && chunk->size != 0 &&
            IsKeyFrame(file.Peek(dataAt, std::min<size_t>(chunk->size, kKeySearched)))) {
            index.packedEnd = TimeAt(MillisecondsOf(index.frameCount)).GetPacked();
            index.entries.push_back({offset, offset, index.frameCount, index.packedEnd});
        }
        // Empty video chunks count too, since each takes up a frame time.
        index.frameCount += chunk->isVideo;
        offset = dataAt + chunk->size;
    }
    return index.entries.empty() ? std::nullopt : std::optional(std::move(index));
}

std::optional<FrameIndex> CKXAVIFileR::ReadIndex(CFileWindow& file) const
{
    ByteReader head(file.Peek(m_header.movieEnd, kAviChunkHeaderSize));
    if (head.Text(4) != "idx1")
        return std::nullopt;
    const uint64_t begin = m_header.movieEnd + kAviChunkHeaderSize;
    // The index size covers the entries only: 48 means three of them.
    const uint64_t end = begin + head.U32();

    FrameIndex index;
    for (uint64_t offset = begin; offset + AviIndexEntry::kSize <= end; offset += AviIndexEntry::kSize) {
        ByteReader in(file.Peek(offset, AviIndexEntry::kSize));
        const AviIndexEntry entry = AviIndexEntry::Read(in);
        if (!in.Ok())
            break;
        // Offsets in the index must rise. A video entry that breaks the order is left out as a
        // target but still counted as a frame.
        const bool isInOrder = index.entries.empty() || entry.fileOffset > index.entries.back().offset;
        if (entry.isVideo && (entry.isKey || m_header.codec == kCodecMjpeg) && isInOrder) {
            index.packedEnd = TimeAt(MillisecondsOf(index.frameCount)).GetPacked();
            index.entries.push_back({entry.fileOffset, entry.fileOffset, index.frameCount, index.packedEnd});
        }
        index.frameCount += entry.isVideo;
    }
    return index.entries.empty() ? std::nullopt : std::optional(std::move(index));
}

std::optional<IKXLocalFileR::Frame> CKXAVIFileR::ReadFrame(CFileWindow& file, uint64_t& position)
{
    const uint64_t end = m_header.movieEnd != 0 ? m_header.movieEnd : file.Size();
    uint64_t emptySlots = 0;
    const std::optional<Chunk> chunk = FindChunk(file, position, end, emptySlots);
    // Added before the exits below, because position has already moved past these slots and
    // another call would not see them again.
    m_frameNumber += emptySlots;
    const uint64_t dataAt = position + kAviChunkHeaderSize;
    // A chunk that is not complete yet leaves position at its header, so the call can be repeated
    // once the file has grown.
    if (!chunk || dataAt + chunk->size > end)
        return std::nullopt;
    KXPtr<CPacket> packet = file.ReadPacket(dataAt, chunk->size, kFrameHeaderSize);
    if (!packet)
        return std::nullopt;
    // Comes before the header is filled: the key frame test looks at the payload, and the audio
    // count uses its length.
    packet->SetPayloadLength(chunk->size);
    if (chunk->isVideo)
        FillVideoHeader(*packet);
    else
        FillAudioHeader(*packet);
    // The frame carries the offset of its chunk header, while position moves on to the next chunk.
    return Frame{std::move(packet), std::exchange(position, dataAt + chunk->size), chunk->isVideo};
}

void CKXAVIFileR::FillVideoHeader(CPacket& packet)
{
    if (m_header.codec == kCodecMjpeg)
        packet.InitHeader(kFrameDeviceKey);
    else
        packet.InitHeader(IsKeyFrame(packet.Payload()) ? kFrameKey : kFramePredicted);
    packet.SetMediaType(m_header.codec);
    packet.SetFrameRate(float(m_header.rate) / kAviRateScale);
    packet.SetWidth(m_header.width);
    packet.SetHeight(m_header.height);
    // The frame's own number gives its time, then the count moves on: at 25 frames a second, frame
    // 3 is at 120 ms.
    packet.SetTime(TimeAt(MillisecondsOf(m_frameNumber++)));
}

void CKXAVIFileR::FillAudioHeader(CPacket& packet)
{
    // Audio has its channel count in the byte that counts quarter frames for video.
    constexpr float kOneChannel = 0.25f;
    packet.InitHeader(kFrameAudio);
    packet.SetMediaType(kCodecPcm);
    packet.SetFrameRate(kOneChannel);
    packet.SetSampleRate(m_header.audioRate);
    // The time is that of the first sample, so the packet's samples are added only afterwards. At
    // 8000 Hz, 320 earlier samples give 40 ms.
    packet.SetTime(TimeAt(m_audioSamples * 1000 / uint64_t(m_header.audioRate)));
    m_audioSamples += packet.GetPayloadLength() / sizeof(int16_t);
}

void CKXAVIFileR::OnMovedTo(const IndexEntry& entry)
{
    m_frameNumber = entry.frameNumber;
    // Index entries hold no sample count, so audio is lined up with the picture: frame 50 at 25
    // frames a second is 2000 ms, or 16000 samples at 8000 Hz.
    m_audioSamples = MillisecondsOf(m_frameNumber) * uint64_t(m_header.audioRate) / 1000;
}

void CKXAVIFileR::Describe(CFileWindow& file, CKXFileDesc& desc)
{
    // Without an index the count is 0, and the end equals the start.
    const uint64_t frames = BuildIndex(file).value_or(FrameIndex{}).frameCount;
    desc.m_videoCodec = m_header.codec;
    desc.m_audioCodec = m_header.hasAudio ? kCodecPcm : kCodecNone;
    desc.m_frameRate = m_header.FrameRate();
    desc.m_width = m_header.width;
    desc.m_height = m_header.height;
    desc.m_start = TimeAt(0);
    desc.m_end = CKXTime::FromPacked(TimeAt(MillisecondsOf(frames)).GetPacked());
}
