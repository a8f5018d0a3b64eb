#include "KXRecord/writer/AviMuxer.h"

#include "KXMedia/KXAudio.h"
#include "KXMedia/KXG711.h"
#include "KXMedia/KXLocalFile.h"
#include "kxbase/KXTime.h"
#include "kxbase/KXWriteGate.h"

namespace {

constexpr size_t kShortestFrame = 17;
constexpr size_t kCopyBlockSize = 51'200;
constexpr size_t kTrailerSize = 16;
constexpr int64_t kMsPerSecond = 1000;
// A frame this many frame times after the one before has frames missing before it, when it is also this late. Devices
// often send fewer frames than their rate says, and a short lapse is not worth a jump.
constexpr double kGapFrames = 2.5;
constexpr int64_t kShortestGapMs = 1000;
constexpr uint32_t kSilenceChunkSamples = kAudioSampleRate;
// A stream header's whole 30 stands for the 29.97 of NTSC.
constexpr int kNtscRoundedRate = 30;
constexpr uint32_t kNtscRate = 29'970;
// Beyond any camera's rate, where a header's frame time would reach 1 us.
constexpr int64_t kHighestRate = 1000 * int64_t(kAviRateScale);

std::vector<uint8_t> ExpandG711(int codec, ByteSpan data)
{
    std::vector<int16_t> samples(data.size());
    (codec == kCodecG711A ? KX_G711AlawExpand : KX_G711UlawExpand)(data.data(), int(data.size()), samples.data());
    ByteWriter out;
    for (int16_t sample : samples)
        out.I16(sample);
    return out.Take();
}

} // namespace

int CAVIconv::Open(const std::string& path)
{
    Close();
    if (const int result = KX_CreateFile(m_file, path, KXFileKind::Recording); result != kOk)
        return result;
    m_header = {.width = 0, .height = 0, .movieEnd = AviHeader::kSize};
    m_streamRate = 0;
    m_firstVideoMs = m_lastVideoMs = m_headerMs = 0;
    m_syncTick.reset();
    m_spilledBytes = 0;
    // Beside the recording's final name, where it stays.
    const std::string_view unfinished = kUnfinishedSuffix;
    m_spillPath = (path.ends_with(unfinished) ? path.substr(0, path.size() - unfinished.size()) : path) + ".idx";
    // An index left beside an earlier recording of this name is stale, but a file that may not be written is not ours
    // to delete.
    if (const std::optional<std::string> stale = KX_CheckedWritePath(m_spillPath, KXFileKind::Recording))
        os::RemoveFile(*stale);

    const int result = KX_WriteFile(m_file, std::vector<uint8_t>(AviHeader::kSize));
    if (result != kOk)
        m_file.Close();
    return result;
}

int CAVIconv::WriteFrame(ByteSpan frame, int64_t timeMs)
{
    if (!m_file.IsOpen())
        return kWrongState;
    if (frame.size() < kShortestFrame)
        return kBadArgument;
    const std::optional<KvrHeader> header = KvrHeader::Parse(frame);
    if (!header)
        return kOk;
    const ByteSpan data = frame.subspan(header->size);
    if (header->IsCounted() || header->Is(KvrHeader::kDevice10, KvrHeader::kPicture))
        return WriteVideo(*header, data, timeMs);
    return header->Is(KvrHeader::kAudio, KvrHeader::kOldAudio) ? WriteAudio(*header, data) : kOk;
}

int CAVIconv::WriteVideo(const KvrHeader& header, ByteSpan data, int64_t timeMs)
{
    const bool isPicture = header.Is(KvrHeader::kPicture);
    const bool isKey = isPicture || header.IsKey();
    if (m_header.videoFrames == 0) {
        if (!isKey)
            return kOk;
        m_header.codec = header.codec;
        m_firstVideoMs = timeMs;
    }
    // A snapshot in the midst of H.264 or H.265 is no part of that stream.
    if (isPicture && header.codec != m_header.codec)
        return kOk;
    if (isKey) {
        m_streamRate = header.frameRate;
        m_header.width = header.width;
        m_header.height = header.height;
    }
    int result = m_header.videoFrames == 0 ? RefreshHeader() : FillGapBefore(timeMs);
    if (result == kOk)
        result = WriteChunk(true, isKey, data);
    if (result != kOk)
        return result;
    ++m_header.videoFrames;
    m_lastVideoMs = timeMs;
    return timeMs - m_headerMs >= kHeaderRefreshMs ? RefreshHeader() : kOk;
}

int CAVIconv::FillGapBefore(int64_t timeMs)
{
    const int64_t rate = Rate();
    const int64_t gapMs = std::min(timeMs - m_lastVideoMs, kLongestFilledGapMs);
    const int64_t msPerScale = kMsPerSecond * kAviRateScale;
    if (gapMs < kShortestGapMs || gapMs * rate < kGapFrames * msPerScale)
        return kOk;
    const int64_t slots = (gapMs * rate + msPerScale / 2) / msPerScale - 1;
    for (int64_t slot = 0; slot < slots; ++slot) {
        if (const int result = WriteChunk(true, false, {}); result != kOk)
            return result;
        ++m_header.videoFrames;
    }
    return m_header.hasAudio ? WriteSilence(uint32_t(slots * kAudioSampleRate * kAviRateScale / rate)) : kOk;
}

int CAVIconv::WriteSilence(uint32_t samples)
{
    const std::vector<uint8_t> silence(std::min(samples, kSilenceChunkSamples) * sizeof(int16_t));
    for (uint32_t left = samples; left > 0;) {
        const uint32_t chunk = std::min(left, kSilenceChunkSamples);
        if (const int result = WriteChunk(false, false, ByteSpan(silence).first(chunk * sizeof(int16_t)));
            result != kOk)
            return result;
        m_header.audioSamples += chunk;
        left -= chunk;
    }
    return kOk;
}

// The header of a file that ends here, but for the index.
int CAVIconv::RefreshHeader()
{
    AviHeader header = m_header;
    header.rate = Rate();
    header.indexBytes = 0;
    m_headerMs = m_lastVideoMs;
    const bool isWritten = m_file.Seek(0) && m_file.Write(header.Build());
    if (!m_file.Seek(m_header.movieEnd) || !isWritten)
        return kWriteFailed;
    SyncNowAndThen();
    return kOk;
}

// A disk that fails to keep the bytes fails the writes that follow, so a failed sync is not reported here.
void CAVIconv::SyncNowAndThen()
{
    const uint64_t now = KX_GetTickMs();
    if (m_syncTick && now - *m_syncTick < kShortestSyncIntervalMs)
        return;
    m_syncTick = now;
    m_file.Sync();
}

// Devices often deliver fewer frames than their headers say, so a measured rate is preferred. It is kept as exactly as
// the header can tell it, or a long recording would drift from its sound.
uint32_t CAVIconv::Rate() const
{
    const int64_t durationMs = m_lastVideoMs - m_firstVideoMs;
    if (m_header.videoFrames < 2 || durationMs <= kMsPerSecond)
        return StreamRate();
    const int64_t perScale = int64_t(m_header.videoFrames - 1) * kMsPerSecond * kAviRateScale;
    return uint32_t(std::clamp<int64_t>((perScale + durationMs / 2) / durationMs, 1, kHighestRate));
}

uint32_t CAVIconv::StreamRate() const
{
    const int rate = m_streamRate > kRateMarker ? m_streamRate - kRateMarker : m_streamRate;
    if (rate < 1)
        return kAviDefaultFrameRate * kAviRateScale;
    return rate == kNtscRoundedRate ? kNtscRate : uint32_t(std::min(rate, kRateMarker)) * kAviRateScale;
}

int CAVIconv::WriteAudio(const KvrHeader& header, ByteSpan data)
{
    const bool isG711 = header.codec == kCodecG711A || header.codec == kCodecG711U;
    if (!isG711 && header.codec != kCodecPcm)
        return header.IsOld() ? kNotSupported : kOk;
    if (m_header.videoFrames == 0)
        return kOk;
    const std::vector<uint8_t> expanded = isG711 ? ExpandG711(header.codec, data) : std::vector<uint8_t>();
    const ByteSpan pcm = isG711 ? ByteSpan(expanded) : data;
    const int result = WriteChunk(false, false, pcm);
    if (result != kOk)
        return result;
    m_header.audioSamples += uint32_t(pcm.size() / sizeof(int16_t));
    // A reader that finds no sound in the header would skip it.
    return std::exchange(m_header.hasAudio, true) ? kOk : RefreshHeader();
}

int CAVIconv::WriteChunk(bool isVideo, bool isKey, ByteSpan data)
{
    constexpr size_t kRoomForEnding = 64;
    if (Size() + data.size() + kRoomForEnding > kLargestFile)
        return kWriteFailed;
    int result = m_heldEntries.Size() < kHeldEntries * AviIndexEntry::kSize ? kOk : SpillIndex();
    if (result == kOk) {
        ByteWriter chunk;
        chunk.Text(isVideo ? kAviVideoChunk : kAviAudioChunk).U32(uint32_t(data.size())).Bytes(data);
        result = KX_WriteFile(m_file, chunk.View());
    }
    if (result != kOk) {
        m_file.Truncate(m_header.movieEnd);
        return result;
    }
    AviIndexEntry{isVideo, isKey, m_header.movieEnd, uint32_t(data.size())}.Write(m_heldEntries);
    m_header.movieEnd += kAviChunkHeaderSize + data.size();
    m_header.indexBytes += AviIndexEntry::kSize;
    return kOk;
}

int CAVIconv::SpillIndex()
{
    if (!m_spill.IsOpen()) {
        if (KX_OpenForWriting(m_spill, m_spillPath, KXFileKind::Recording) != kOk)
            return kFileNotOpened;
    }
    m_spill.Seek(m_spilledBytes);
    const int result = KX_WriteFile(m_spill, m_heldEntries.View());
    if (result == kOk)
        m_spilledBytes += m_heldEntries.Take().size();
    return result;
}

int CAVIconv::Close()
{
    if (!m_file.IsOpen())
        return kWrongState;
    const int written = WriteEnding();
    const int closed = KX_CloseFile(m_file);
    m_spill.Close();
    m_heldEntries.Take();
    return written != kOk ? written : closed;
}

int CAVIconv::WriteEnding()
{
    const uint64_t chunksEnd = m_header.movieEnd;
    const bool needsPad = chunksEnd % 2 != 0;
    m_header.movieEnd += needsPad;
    m_header.rate = Rate();

    // The header takes no new space, so even on a full disk the file gets one and can be played.
    m_file.Seek(0);
    if (const int result = KX_WriteFile(m_file, m_header.Build()); result != kOk)
        return result;
    m_file.Seek(chunksEnd);
    ByteWriter indexHead;
    indexHead.Text(needsPad ? "0" : "").Text("idx1").U32(m_header.indexBytes);
    if (const int result = KX_WriteFile(m_file, indexHead.View()); result != kOk)
        return result;
    if (const int result = CopySpilledIndex(); result != kOk)
        return result;
    return KX_WriteFile(m_file, m_heldEntries.Zeros(kTrailerSize).View());
}

int CAVIconv::CopySpilledIndex()
{
    std::vector<uint8_t> block;
    for (uint64_t done = 0; done < m_spilledBytes; done += block.size()) {
        block.resize(size_t(std::min<uint64_t>(m_spilledBytes - done, kCopyBlockSize)));
        if (!m_spill.Seek(done) || m_spill.Read(block) != block.size())
            return kWriteFailed;
        if (const int result = KX_WriteFile(m_file, block); result != kOk)
            return result;
    }
    return kOk;
}
