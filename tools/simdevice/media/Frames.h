// The two forms in which a device writes a frame.
#pragma once

#include "simdevice/Options.h"

namespace sim {

inline constexpr size_t kFrameHeaderSize = 20;
inline constexpr int kAudioRate = 8000;
inline constexpr int kMsPerSecond = 1000;

enum class Framing {
    Device,      // 8- and 16-byte headers; only key frames are dated, to the second
    PassThrough, // the 20-byte header
};

Framing FramingOf(const Clip& clip);
// A talk in a voice that the short audio header cannot name needs the 20-byte header.
Framing FramingOf(Voice voice);
size_t BytesPerSecond(Voice voice);

// Times are milliseconds of the device's clock since 1970.
Bytes WriteVideo(Framing framing, const Clip& clip, const VideoFrame& frame, int64_t timeMs);
Bytes WriteAudio(Framing framing, ByteView sound, int64_t timeMs, Voice voice = Voice::ALaw);
Bytes WritePicture(ByteView jpeg, int64_t timeMs);
Bytes WriteSmart(const SmartPacket& packet, int64_t timeMs);

// `count` samples from `first` on, of a sound that repeats.
Bytes Samples(const Bytes& sound, size_t first, size_t count);

int64_t NowMs();

} // namespace sim
