/*
 * Loads a raw video file and cuts it into frames, each marked as key or not. The file's extension
 * selects the codec. H.264 and H.265 streams are walked from start code to start code and cut
 * where a new picture begins, while JPEG streams are cut at each image's opening bytes. Width,
 * height and rate are taken from the caller, not read from the stream.
 */
#include "simdevice/Clip.h"

#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

constexpr uint8_t kStartCode[] = {0, 0, 1};
constexpr uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF};
// Set in a picture's first slice. In H.264 a first macroblock number of 0 is coded as a single 1
// bit; in H.265 this bit is a flag of its own.
constexpr uint8_t kFirstSliceBit = 0x80;

struct Nal {
    bool slice = false;
    bool key = false;
    bool beginsPicture = false;
};

Nal ReadH264(ByteView unit)
{
    constexpr int kSlice = 1, kIdrSlice = 5, kSei = 6, kDelimiter = 9;
    // The type is in the low five bits: 0x65 gives 5, an IDR slice.
    const int type = unit[0] & 0x1F;
    if (type == kSlice || type == kIdrSlice)
        return {true, type == kIdrSlice, (unit[1] & kFirstSliceBit) != 0};
    // Parameter sets, SEI and delimiters come ahead of the slices that they belong to, so after a
    // slice they open the next picture.
    return {.beginsPicture = type >= kSei && type <= kDelimiter};
}

Nal ReadH265(ByteView unit)
{
    constexpr int kFirstRandomAccess = 16, kLastRandomAccess = 21, kVps = 32, kDelimiter = 35, kPrefixSei = 39;
    // The type is in the six bits below the top one: 0x26 gives 19, a key picture. The header has
    // two bytes, so the slice data starts at unit[2].
    const int type = unit[0] >> 1 & 0x3F;
    if (type < kVps)
        return {true, type >= kFirstRandomAccess && type <= kLastRandomAccess, (unit[2] & kFirstSliceBit) != 0};
    return {.beginsPicture = type <= kDelimiter || type == kPrefixSei};
}

size_t Find(ByteView bytes, size_t from, ByteView pattern)
{
    const void* found = memmem(bytes.data() + from, bytes.size() - from, pattern.data(), pattern.size());
    // Without a match this is the size of the input, which callers use directly as the end of the
    // last frame.
    return found ? static_cast<const uint8_t*>(found) - bytes.data() : bytes.size();
}

std::vector<VideoFrame> SplitAccessUnits(ByteView stream, Codec codec)
{
    constexpr size_t kLongestNalHead = 3;
    std::vector<VideoFrame> frames;
    size_t begin = 0;
    bool hasSlice = false;
    bool key = false;
    const auto endFrame = [&](size_t end) {
        frames.push_back({Bytes(stream.begin() + begin, stream.begin() + end), key});
        begin = end;
        hasSlice = key = false;
    };

    // The condition ends the loop when no start code is left, and also when fewer than three bytes
    // follow one, so ReadH264 and ReadH265 can read their bytes unchecked. Such a tail stays in
    // the last frame.
    for (size_t at = Find(stream, 0, kStartCode); at + sizeof kStartCode + kLongestNalHead <= stream.size();
         at = Find(stream, at + sizeof kStartCode, kStartCode)) {
        const ByteView unit = stream.subspan(at + sizeof kStartCode);
        const Nal nal = codec == Codec::H264 ? ReadH264(unit) : ReadH265(unit);
        // A cut needs a slice before it, so leading parameter sets stay with their picture: in
        // SPS, PPS, IDR, P the only cut is ahead of P.
        if (hasSlice && nal.beginsPicture)
            endFrame(stream[at - 1] == 0 ? at - 1 : at); // the zero of a four-byte start code
        hasSlice |= nal.slice;
        key |= nal.key;
    }
    // Units after the last cut that hold no slice are no picture, and are dropped.
    if (hasSlice)
        endFrame(stream.size());
    return frames;
}

std::vector<VideoFrame> SplitJpegs(ByteView stream)
{
    std::vector<VideoFrame> frames;
    for (size_t begin = Find(stream, 0, kJpegStart); begin < stream.size();) {
        // Searching from begin + 1 steps past this image's own marker. The last image runs to the
        // end of the stream.
        const size_t end = Find(stream, begin + 1, kJpegStart);
        frames.push_back({Bytes(stream.begin() + begin, stream.begin() + end), true});
        begin = end;
    }
    return frames;
}

Codec CodecOf(const std::string& path)
{
    if (path.ends_with(".h265") || path.ends_with(".hevc"))
        return Codec::H265;
    return path.ends_with(".mjpeg") || path.ends_with(".jpg") ? Codec::Jpeg : Codec::H264;
}

} // namespace

std::shared_ptr<Clip> LoadClip(const std::string& path, int width, int height, int rate)
{
    const Bytes stream = ReadFile(path);
    auto clip = std::make_shared<Clip>(Clip{.codec = CodecOf(path), .width = width, .height = height, .rate = rate});
    if (!stream.empty())
        clip->frames = clip->codec == Codec::Jpeg ? SplitJpegs(stream) : SplitAccessUnits(stream, clip->codec);
    // A decoder cannot start on a frame that depends on earlier ones. An empty file also ends
    // here, as it has no frames.
    if (clip->frames.empty() || !clip->frames.front().key)
        throw std::runtime_error(path + " does not begin with a key frame");
    return clip;
}

} // namespace sim
