#pragma once

#include "KXRecord/format/AviFormat.h"
#include "KXRecord/format/KvrHeader.h"
#include "os/File.h"

// Writes one AVI file: chunks as frames come, the header and the index when it is closed. The index is kept in
// memory, and spilled into PATH.idx when it grows large.
class CAVIconv : public CKXObject {
public:
    static constexpr uint32_t kHeldEntries = 300'000;
    // Offsets are 32-bit, and many players take them as signed.
    static constexpr uint64_t kLargestFile = INT32_MAX;
    // A rate above this is one that was set for a split, plus this.
    static constexpr int kRateMarker = 200;

    ~CAVIconv() override { Close(); }

    int Open(const std::string& path);
    // A frame with its header, of today's or an older form. What an AVI cannot hold is left out.
    int WriteFrame(ByteSpan frame, int64_t timeMs);
    int Close();

    // Used when the file is too short for its rate to be measured.
    void SetFrameRate(int rate) { m_header.frameRate = rate; }
    // As it would be if it were closed now.
    uint64_t Size() const { return m_header.movieEnd + m_header.indexBytes; }

private:
    int WriteVideo(const KvrHeader& header, ByteSpan data, int64_t timeMs);
    int WriteAudio(const KvrHeader& header, ByteSpan data);
    int WriteChunk(bool isVideo, bool isKey, ByteSpan data);
    int SpillIndex();
    int FinalFrameRate() const;
    int WriteEnding();
    int CopySpilledIndex();

    os::File m_file;
    AviHeader m_header;
    int64_t m_firstVideoMs = 0;
    int64_t m_lastVideoMs = 0;
    ByteWriter m_heldEntries;
    std::string m_spillPath;
    os::File m_spill;
    uint64_t m_spilledBytes = 0;
};
