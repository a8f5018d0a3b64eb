#pragma once

#include "KXRecord/format/AviFormat.h"
#include "KXRecord/format/KvrHeader.h"
#include "os/File.h"

// Writes one AVI file: chunks as frames come, the header and the index when it is closed. The index is kept in
// memory, and spilled into PATH.idx when it grows large. A valid header precedes the first chunk and is kept true
// every second, and put on the disk then, so that a file whose writer died, or whose computer lost its power, plays
// up to a second or two before the end. Frame slots that a stream left out are
// written as empty chunks, so that pictures and sound keep their times across a gap.
class CAVIconv : public CKXObject {
public:
    static constexpr uint32_t kHeldEntries = 300'000;
    // Offsets are 32-bit, and many players take them as signed.
    static constexpr uint64_t kLargestFile = INT32_MAX;
    // A rate above this is one that was set for a split, plus this.
    static constexpr int kRateMarker = 200;
    // How often the header of an open file is brought up to date, in recorded time.
    static constexpr int64_t kHeaderRefreshMs = 1000;
    // How often at most a refreshed header is put on the disk, in real time: a download may record faster.
    static constexpr uint64_t kShortestSyncIntervalMs = 1000;
    // A gap is filled only up to this; a longer one is what a split is for.
    static constexpr int64_t kLongestFilledGapMs = 10 * 60 * 1000;

    ~CAVIconv() override { Close(); }

    int Open(const std::string& path);
    // A frame with its header, of today's or an older form. What an AVI cannot hold is left out.
    int WriteFrame(ByteSpan frame, int64_t timeMs);
    int Close();

    // Used when the file is too short for its rate to be measured.
    void SetFrameRate(int rate) { m_streamRate = rate; }
    // As it would be if it were closed now.
    uint64_t Size() const { return m_header.movieEnd + m_header.indexBytes; }

private:
    int WriteVideo(const KvrHeader& header, ByteSpan data, int64_t timeMs);
    int WriteAudio(const KvrHeader& header, ByteSpan data);
    int WriteChunk(bool isVideo, bool isKey, ByteSpan data);
    int FillGapBefore(int64_t timeMs);
    int WriteSilence(uint32_t samples);
    int RefreshHeader();
    void SyncNowAndThen();
    // In frames per kAviRateScale seconds: as measured when the pictures span more than a second, else the stream's
    // own.
    uint32_t Rate() const;
    uint32_t StreamRate() const;
    int SpillIndex();
    int WriteEnding();
    int CopySpilledIndex();

    os::File m_file;
    AviHeader m_header;
    // In whole frames a second, as the key frames or a split set it.
    int m_streamRate = 0;
    int64_t m_firstVideoMs = 0;
    int64_t m_lastVideoMs = 0;
    int64_t m_headerMs = 0;
    std::optional<uint64_t> m_syncTick;
    ByteWriter m_heldEntries;
    std::string m_spillPath;
    os::File m_spill;
    uint64_t m_spilledBytes = 0;
};
