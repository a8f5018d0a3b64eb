// Our AVI files: a header area of 2048 bytes that ends with "movi", chunks without pad bytes, then the index.
#pragma once

#include "kxbase/ByteWriter.h"
#include "kxbase/KXPacket.h"

inline constexpr std::string_view kAviVideoChunk = "00dc";
inline constexpr std::string_view kAviAudioChunk = "01wb";
inline constexpr uint32_t kAviChunkHeaderSize = 8;
inline constexpr int kAviDefaultFrameRate = 25;
// A stream's rate is its frames in this many seconds, so that 29.97 frames a second are told exactly.
inline constexpr uint32_t kAviRateScale = 1000;

struct AviHeader {
    static constexpr uint32_t kSize = 2048;
    // Index entries count their offsets from here, where "movi" stands.
    static constexpr uint32_t kMoviAt = kSize - 4;

    // Takes whatever it recognises; an unfinished file has a header area of zeros.
    static AviHeader Parse(ByteSpan area);
    std::vector<uint8_t> Build() const;

    // The nearest whole number of frames a second.
    int FrameRate() const { return int((rate + kAviRateScale / 2) / kAviRateScale); }

    int codec = kCodecH264;
    // Frames in kAviRateScale seconds; never 0.
    uint32_t rate = kAviDefaultFrameRate * kAviRateScale;
    int width = 1920;
    int height = 1080;
    bool hasAudio = false;
    int audioRate = 8000;
    // Where the chunks end and "idx1" begins; 0 when not known.
    uint64_t movieEnd = 0;
    // Only written.
    uint32_t videoFrames = 0;
    uint32_t audioSamples = 0;
    uint32_t indexBytes = 0;
};

struct AviIndexEntry {
    static constexpr uint32_t kSize = 16;

    static AviIndexEntry Read(ByteReader& in);
    void Write(ByteWriter& out) const;

    bool isVideo = false;
    bool isKey = false;
    uint64_t fileOffset = 0;
    uint32_t dataSize = 0;
};
