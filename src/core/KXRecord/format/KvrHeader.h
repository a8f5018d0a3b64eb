#pragma once

#include "kxbase/KXPacket.h"

#include <optional>

// The header of one record of a ".kvr" file: today's frame header, or one of the older 8- and 16-byte forms.
struct KvrHeader {
    static constexpr std::string_view kStartCode{"\0\0\1", 3};

    // The byte after the start code.
    enum Code : uint8_t {
        kPredicted = 0xE0,
        kKey = 0xE1,
        kOtherVideo = 0xE2,
        kAudio = 0xE3,
        kPicture = 0xE4,
        kDevice9 = 0xE9,
        kDevice10 = 0xEA,
        kDeviceKey = 0xEB,
        kOldAudio = 0xF0,
        kOldShort = 0xFA,
        kOldTimeMark = 0xFB, // its length is not known; it serves only to date a file
        kOldPredicted = 0xFC,
        kOldKey = 0xFD,
        kOldLong = 0xFE,
    };

    // Nothing when the bytes do not begin with a whole header.
    static std::optional<KvrHeader> Parse(ByteSpan bytes);

    template <class... Codes>
    bool Is(Codes... codes) const
    {
        return ((code == codes) || ...);
    }

    bool IsOld() const { return size != kFrameHeaderSize; }
    bool IsKey() const { return Is(kKey, kDeviceKey, kOldKey); }
    bool IsIndexed() const { return IsKey() || Is(kDevice9); }
    // Whether frame numbers count it.
    bool IsCounted() const { return IsIndexed() || Is(kPredicted, kOldPredicted); }
    uint64_t RecordSize() const { return uint64_t(size) + payloadLength; }

    uint8_t code = 0;
    uint32_t size = 0;
    uint32_t payloadLength = 0;
    // The older forms have these only in key frames.
    CKXTime time = CKXTime::FromPacked(0);
    int codec = kCodecNone;
    int frameRate = 0;
    int width = 0;
    int height = 0;
};
