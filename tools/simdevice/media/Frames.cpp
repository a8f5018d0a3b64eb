/*
 * Builds the bytes of video, audio, picture and analytics frames in either of two layouts.
 * FramingOf tells whether the compact device headers can express a clip or a voice; callers pass
 * its answer to WriteVideo and WriteAudio. Pictures and analytics exist only in the 20-byte
 * layout. Start lays down the marker, the code and the payload, and the other functions then fill
 * in the header fields.
 */
#include "simdevice/media/Frames.h"

namespace sim {
namespace {

enum StartCode : uint8_t {
    kPredicted = 0xE0,
    kKey = 0xE1,
    kAudio = 0xE3,
    kPicture = 0xE4,
    kSmart = 0xE7,
    kDeviceAudio = 0xF0,
    kDevicePredicted = 0xFC,
    kDeviceKey = 0xFD,
    kDeviceJpeg = 0xFE,
};

enum CodecNumber : uint8_t {
    kH264 = 1,
    kH265 = 2,
    kJpeg = 3,
    kALaw = 4,
    kMuLaw = 5,
    kPcm = 9,
    kAnalytics = 10,
    kG726LowFirst = 12,
    kG726 = 13,
};

constexpr size_t kShortHeader = 8;
constexpr size_t kLongHeader = 16;
constexpr int kSizeUnit = 8;
// A device header stores width and height in one byte each, in units of 8 pixels, so the largest
// is 255 * 8 = 2040.
constexpr int kMaxDeviceSize = 255 * kSizeUnit;
constexpr int kMaxDeviceRate = 31;
// 63 * 4 = 252 still fits in the rate byte; 64 * 4 = 256 would not.
constexpr int kMaxQuarterRate = 63;
constexpr uint16_t kWholeRateFlag = 0x8000;
constexpr uint8_t kDeviceALaw = 14;
constexpr uint8_t kDeviceMuLaw = 10;
constexpr uint8_t kDevice8000Hz = 2;

Bytes Start(StartCode code, size_t headerSize, ByteView payload)
{
    Bytes frame(headerSize);
    frame[2] = 1;
    frame[3] = code;
    Append(frame, payload);
    return frame;
}

uint32_t Packed(int64_t timeMs)
{
    return DateTime::FromSeconds(timeMs / kMsPerSecond).Packed();
}

Bytes PassThrough(StartCode code, CodecNumber codec, ByteView payload, int64_t timeMs, int width, int height)
{
    Bytes frame = Start(code, kFrameHeaderSize, payload);
    Put32(frame, 4, payload.size());
    Put32(frame, 8, Packed(timeMs));
    // The packed time holds whole seconds, so the rest goes here: 1500 ms gives second 1 and 500.
    Put16(frame, 12, timeMs % kMsPerSecond);
    frame[14] = codec;
    Put16(frame, 16, width);
    Put16(frame, 18, height);
    return frame;
}

CodecNumber CodecOf(Voice voice)
{
    switch (voice) {
    case Voice::MuLaw: return kMuLaw;
    case Voice::Pcm: return kPcm;
    case Voice::G726: return kG726;
    case Voice::G726LowFirst: return kG726LowFirst;
    case Voice::ALaw: break;
    }
    return kALaw;
}

Bytes DeviceVideo(const Clip& clip, const VideoFrame& video, int64_t timeMs)
{
    // The short header has room for the length alone. Rate, size and time come with the key frame
    // before it.
    if (!video.key) {
        Bytes frame = Start(kDevicePredicted, kShortHeader, video.data);
        Put32(frame, 4, video.data.size());
        return frame;
    }
    Bytes frame = Start(clip.codec == Codec::Jpeg ? kDeviceJpeg : kDeviceKey, kLongHeader, video.data);
    // The casts lose nothing for a clip that FramingOf found fit for this layout; others must not
    // come here.
    frame[5] = static_cast<uint8_t>(clip.rate);
    frame[6] = static_cast<uint8_t>(clip.width / kSizeUnit);
    frame[7] = static_cast<uint8_t>(clip.height / kSizeUnit);
    Put32(frame, 8, Packed(timeMs));
    Put32(frame, 12, video.data.size());
    return frame;
}

} // namespace

Framing FramingOf(const Clip& clip)
{
    // 1920x1080 fits as 240 and 135 units, but a width of 1366 is no multiple of 8 and needs the
    // 20-byte header. So does H.265, for which the device layout has no start code, and a clip
    // with analytics, which WriteSmart writes in the 20-byte form only.
    const auto fits = [](int size) { return size <= kMaxDeviceSize && size % kSizeUnit == 0; };
    const bool describable = clip.codec != Codec::H265 && clip.smart.empty() && clip.rate <= kMaxDeviceRate &&
                             fits(clip.width) && fits(clip.height);
    return describable && !clip.passThrough ? Framing::Device : Framing::PassThrough;
}

Bytes WriteVideo(Framing framing, const Clip& clip, const VideoFrame& video, int64_t timeMs)
{
    if (framing == Framing::Device)
        return DeviceVideo(clip, video, timeMs);

    const CodecNumber codec = clip.codec == Codec::H264 ? kH264 : clip.codec == Codec::H265 ? kH265 : kJpeg;
    Bytes frame = PassThrough(video.key ? kKey : kPredicted, codec, video.data, timeMs, clip.width, clip.height);
    // A rate of 25 is stored as 100 quarters. A rate of 100 is stored as it is and marked by the
    // top bit of the milliseconds field, which is free because milliseconds stay below 1000.
    const bool inQuarters = clip.rate <= kMaxQuarterRate;
    frame[15] = static_cast<uint8_t>(inQuarters ? clip.rate * 4 : clip.rate);
    if (!inQuarters)
        Put16(frame, 12, Get16(frame, 12) | kWholeRateFlag);
    return frame;
}

Framing FramingOf(Voice voice)
{
    return voice == Voice::ALaw || voice == Voice::MuLaw ? Framing::Device : Framing::PassThrough;
}

size_t BytesPerSecond(Voice voice)
{
    constexpr size_t kBitsPerByte = 8;
    constexpr size_t kPcmBytes = 2;
    constexpr size_t kG726Bits = 4;
    constexpr size_t kG726LowFirstBits = 5;
    // In bytes: PCM 16000, G726 4 * 8000 / 8 = 4000, G726LowFirst 5 * 8000 / 8 = 5000, and the two
    // one-byte voices 8000.
    switch (voice) {
    case Voice::Pcm: return kPcmBytes * kAudioRate;
    case Voice::G726: return kG726Bits * kAudioRate / kBitsPerByte;
    case Voice::G726LowFirst: return kG726LowFirstBits * kAudioRate / kBitsPerByte;
    case Voice::ALaw:
    case Voice::MuLaw: break;
    }
    return kAudioRate;
}

Bytes WriteAudio(Framing framing, ByteView sound, int64_t timeMs, Voice voice)
{
    if (framing == Framing::PassThrough) {
        // Sound has no picture size, so the sample rate takes the place of the width.
        Bytes frame = PassThrough(kAudio, CodecOf(voice), sound, timeMs, kAudioRate, 0);
        frame[15] = 1;
        return frame;
    }
    Bytes frame = Start(kDeviceAudio, kShortHeader, sound);
    frame[4] = voice == Voice::MuLaw ? kDeviceMuLaw : kDeviceALaw;
    frame[5] = kDevice8000Hz;
    // The length field has 16 bits, so a sound must stay below 65536 bytes.
    Put16(frame, 6, sound.size());
    return frame;
}

Bytes WritePicture(ByteView jpeg, int64_t timeMs)
{
    return PassThrough(kPicture, kJpeg, jpeg, timeMs, 0, 0);
}

Bytes WriteSmart(const SmartPacket& packet, int64_t timeMs)
{
    return PassThrough(kSmart, kAnalytics, packet.payload, timeMs, packet.width, packet.height);
}

// Counts bytes, whatever the voice. Of a 5-byte sound, first 3 and count 4 give bytes 3, 4, 0 and
// 1. The sound must not be empty, or the modulo divides by zero.
Bytes Samples(const Bytes& sound, size_t first, size_t count)
{
    Bytes samples(count);
    for (size_t index = 0; index < count; ++index)
        samples[index] = sound[(first + index) % sound.size()];
    return samples;
}

int64_t NowMs()
{
    return DateTime::Now().Seconds() * kMsPerSecond;
}

} // namespace sim
