// What the device's cameras "see".
#pragma once

#include "simdevice/Bytes.h"

#include <memory>

namespace sim {

enum class Codec { H264, H265, Jpeg };

struct VideoFrame {
    Bytes data;
    bool key = false;
};

struct Clip {
    Codec codec = Codec::H264;
    int width = 320;
    int height = 240;
    int rate = 25;
    std::vector<VideoFrame> frames;

    // G.711 A-law at 8000 Hz. Each video frame is followed by its share; the sound repeats when it is shorter.
    Bytes audio;

    // Analytics payloads, one behind each video frame in turn; an empty one sends nothing.
    std::vector<Bytes> smart;

    // Sends frames with the 20-byte header. That happens anyway when device frames cannot describe the clip:
    // H.265, analytics, or a size or rate beyond their fields.
    bool passThrough = false;
};

using ClipPtr = std::shared_ptr<const Clip>;

// Reads an Annex B stream without B-frames (*.h264; *.h265 or *.hevc) or concatenated JPEGs (*.mjpeg, *.jpg).
// Throws std::runtime_error when the file does not begin with a key frame.
std::shared_ptr<Clip> LoadClip(const std::string& path, int width, int height, int rate = 25);

} // namespace sim
