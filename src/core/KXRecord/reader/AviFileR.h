#pragma once

#include "KXRecord/format/AviFormat.h"
#include "KXRecord/reader/LocalFileR.h"

// Reads the AVI files that this system writes. They hold no date, so their times count from 2000-01-01. A file without
// its index, as a crash leaves it, is read from its chunks. An empty video chunk is a frame time without a picture.
class CKXAVIFileR final : public IKXLocalFileR {
public:
    const char* GetScheme() const override { return "avi"; }

private:
    Layout ReadLayout(CFileWindow& file) override;
    std::optional<FrameIndex> BuildIndex(CFileWindow& file) const override;
    std::optional<Frame> ReadFrame(CFileWindow& file, uint64_t& position) override;
    void OnMovedTo(const IndexEntry& entry) override;
    void Describe(CFileWindow& file, CKXFileDesc& desc) override;

    uint64_t MillisecondsOf(uint64_t frameNumber) const { return frameNumber * 1000 * kAviRateScale / m_header.rate; }
    bool IsKeyFrame(ByteSpan data) const;
    std::optional<FrameIndex> ReadIndex(CFileWindow& file) const;
    // For a file whose writer died before it wrote the index.
    std::optional<FrameIndex> ScanChunks(CFileWindow& file) const;
    void FillVideoHeader(CPacket& packet);
    void FillAudioHeader(CPacket& packet);

    AviHeader m_header;
    uint64_t m_frameNumber = 0;
    uint64_t m_audioSamples = 0;
};
