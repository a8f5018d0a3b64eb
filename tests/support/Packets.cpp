/*
 * Turns clip files into timed packets and reduces packets or samples to values that a test can
 * compare. VideoPackets and TonePackets read a clip whole and cut it into consecutive pieces,
 * whose sizes come from Probe by way of Slices or, for audio of a fixed rate, from a table.
 * Nothing looks for frame boundaries in the bytes, so the sizes must cover the file in order from
 * its first byte.
 */
#include "support/Packets.h"

#include "KXMedia/KXAudio.h"
#include "kxbase/KXString.h"
#include "support/Clip.h"
#include "support/Process.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

namespace test {
namespace {

struct Slice {
    size_t size = 0;
    bool isKey = false;
};

// A line "5120,K__" gives a size of 5120 and a key frame. The first line that does not parse ends
// the list.
std::vector<Slice> Slices(const std::string& path)
{
    std::istringstream lines(Probe(path, "packet=size,flags"));
    std::vector<Slice> slices;
    Slice slice;
    char comma = 0;
    for (std::string flags; lines >> slice.size >> comma >> flags;) {
        slice.isKey = flags.starts_with('K');
        slices.push_back(slice);
    }
    return slices;
}

} // namespace

Packets VideoPackets(const std::string& clipPath, float frameRate, CKXTime start)
{
    // Any other ending counts as JPEG.
    const int codec = clipPath.ends_with(".h264") ? kCodecH264 : clipPath.ends_with(".hevc") ? kCodecH265 : kCodecJpeg;
    const std::vector<uint8_t> bytes = ReadBytes(clipPath);
    int width = 0, height = 0;
    char comma = 0;
    std::istringstream(Probe(clipPath, "stream=width,height")) >> width >> comma >> height;

    Packets packets;
    size_t position = 0;
    for (const Slice& slice : Slices(clipPath)) {
        const int kind = codec == kCodecJpeg ? kFramePicture : slice.isKey ? kFrameKey : kFramePredicted;
        KXPtr<CPacket> packet = CPacket::Create(kind, codec, ByteSpan(bytes).subspan(position, slice.size));
        CKXTime time = start;
        // Counted from the start and not from the previous packet, so that rounding does not add
        // up: at 30 frames a second the offsets are 0, 33, 66 and 100 ms.
        time.AddMilliseconds(uint32_t(float(packets.size()) * 1000 / frameRate));
        packet->SetTime(time);
        packet->SetFrameRate(frameRate);
        packet->SetWidth(width);
        packet->SetHeight(height);
        packets.push_back(packet);
        position += slice.size;
    }
    return packets;
}

std::string TestClip(int codec, int width, int height, int frames)
{
    const std::string source = KX_Format("-f lavfi -i testsrc2=s=%dx%d:r=25 -frames:v %d ", width, height, frames);
    switch (codec) {
    case kCodecH264: return Clip(source + "-c:v libx264 -preset veryfast -g 10 -bf 0 -sc_threshold 0", "h264");
    case kCodecH265:
        return Clip(source + "-c:v libx265 -preset ultrafast -x265-params "
                             "keyint=10:min-keyint=10:bframes=0:open-gop=0:repeat-headers=1:info=0:log-level=error",
                    "hevc");
    default: return Clip(source + "-c:v mjpeg -pix_fmt yuvj420p -huffman default -q:v 4", "mjpeg");
    }
}

Packets TonePackets(int codec, int seconds, CKXTime start)
{
    constexpr uint32_t kPacketMs = 40;
    constexpr uint32_t kAacPacketMs = 128;
    // Each size is 40 ms at 8000 Hz, or 320 samples: 320 bytes at one byte a sample, 640 at two,
    // 200 at 40 kbit/s and 160 at 32 kbit/s. Zero means that the packets vary and Slices has to
    // find them; an AAC frame of 1024 samples lasts 128 ms.
    const std::map<int, std::pair<const char*, size_t>> formats = {{kCodecG711A, {"-f alaw", 320}},
                                                                   {kCodecG711U, {"-f mulaw", 320}},
                                                                   {kCodecPcm, {"-f s16le", 640}},
                                                                   {kCodecG726, {"-b:a 40k -f g726le", 200}},
                                                                   {kCodecG726Ex, {"-b:a 32k -f g726", 160}},
                                                                   {kCodecAac, {"-f adts", 0}}};
    // Throws std::out_of_range for a codec that is not in the table.
    const auto [format, packetSize] = formats.at(codec);
    const std::string clip =
        Clip(KX_Format("-f lavfi -i sine=f=1000:r=8000:d=%d -af volume=4 %s", seconds, format), "audio");
    const std::vector<uint8_t> bytes = ReadBytes(clip);
    // The division drops a last piece shorter than a packet; 8000 bytes of G.711 make 25 packets.
    const std::vector<Slice> slices =
        packetSize ? std::vector<Slice>(bytes.size() / packetSize, {packetSize}) : Slices(clip);

    Packets packets;
    ByteReader in(bytes);
    for (const Slice& slice : slices) {
        packets.push_back(KX_CreateAudioPacket(codec, in.Bytes(slice.size)));
        packets.back()->SetTime(start);
        start.AddMilliseconds(packetSize ? kPacketMs : kAacPacketMs);
    }
    return packets;
}

// The mean of the middle half of the periods, so that gaps and clicks do not count.
double Pitch(std::string_view samples)
{
    constexpr int kSilence = 500;
    std::vector<size_t> periods;
    size_t lastRise = 0;
    bool wasLow = false;
    for (ByteReader in(AsBytes(samples)); in.Remaining() >= sizeof(int16_t);) {
        const int sample = in.I16();
        // A period runs from one rise to the next, in samples: at 1000 Hz the positions are 16
        // bytes apart, which gives 8. The first is measured from the start of the data.
        if (sample > kSilence && wasLow)
            periods.push_back((in.Position() - std::exchange(lastRise, in.Position())) / sizeof(int16_t));
        // Samples between the two thresholds leave the state alone, so small noise around zero
        // makes no extra rises.
        wasLow = sample < -kSilence || (wasLow && sample <= kSilence);
    }
    if (periods.size() < 4)
        return 0;
    std::sort(periods.begin(), periods.end());
    // A tone's periods differ by one sample at most; the others come from gaps.
    const size_t median = periods[periods.size() / 2];
    // With a median of 8, periods of 7 to 9 stay and a gap of 40 goes. Adding 1 to the period
    // avoids an unsigned wrap below zero. The median itself remains, so the sum below is not
    // empty.
    std::erase_if(periods, [&](size_t period) { return period + 1 < median || period > median + 1; });
    return double(kAudioSampleRate) * double(periods.size()) / std::accumulate(periods.begin(), periods.end(), 0.0);
}

std::string Payloads(const Packets& packets)
{
    std::string bytes;
    for (const KXPtr<CPacket>& packet : packets)
        bytes += AsText(packet->Payload());
    return bytes;
}

std::string Frames(const Packets& packets)
{
    std::string frames;
    for (const KXPtr<CPacket>& packet : packets)
        frames += AsText(packet->Frame());
    return frames;
}

} // namespace test
