// Clips as the frames that a stream would deliver.
#pragma once

#include "kxbase/KXPacket.h"

#include <string>
#include <vector>

namespace test {

using Packets = std::vector<KXPtr<CPacket>>;

inline CKXTime ClipStart()
{
    return CKXTime::FromFields(2024, 3, 5, 10, 0, 0);
}

// A raw ".h264", ".hevc" or ".mjpeg" clip, cut by ffprobe. JPEG frames get kind 4 and codec 3.
Packets VideoPackets(const std::string& clipPath, float frameRate = 25, CKXTime start = ClipStart());

// A moving test picture: `codec` is kCodecH264, kCodecH265 or kCodecJpeg. A key frame every 10 frames, no B-frames.
std::string TestClip(int codec, int width = 160, int height = 120, int frames = 30);

// A 1000 Hz tone at 8000 Hz in G.711, G.726, AAC or PCM; 40 ms or one AAC frame a packet.
Packets TonePackets(int codec, int seconds = 1, CKXTime start = ClipStart());

// The pitch of 16-bit mono samples at 8000 Hz, from their zero crossings; 0 for silence.
double Pitch(std::string_view samples);

// All payloads, joined.
std::string Payloads(const Packets& packets);
// All frames with their headers, joined: what a ".kvr" file of them holds.
std::string Frames(const Packets& packets);

} // namespace test
