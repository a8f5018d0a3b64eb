/*
 * Converts between AviHeader or AviIndexEntry and their bytes in an AVI file. Build writes the
 * nested lists with fixed sizes and pads with a "JUNK" chunk, so that the movie data starts at the
 * same offset with or without audio. Parse does not walk the lists but searches for known codes,
 * and keeps a field's default where it finds nothing usable.
 */
#include "KXRecord/format/AviFormat.h"

#include "KXMedia/KXAudio.h"

namespace {

constexpr uint32_t kMicrosecondsPerSecond = 1'000'000;
constexpr uint32_t kStreamHeaderSize = 56;
// Counts "strl" (4), the stream header (8 + 56) and the bitmap format (8 + 40). It must change
// with the fields that WriteVideoList writes.
constexpr uint32_t kVideoListSize = 116;
// Likewise 4 + (8 + 56) + (8 + 16) for WriteAudioList.
constexpr uint32_t kAudioListSize = 92;
constexpr uint32_t kVideoBufferSize = 0x100000;
constexpr uint32_t kDefaultQuality = 0xFFFFFFFF;
// The "LIST" code, its size and "movi" take the last 12 bytes of the area, so this list starts at
// 2036.
constexpr uint32_t kMovieListAt = AviHeader::kSize - 12;
constexpr uint32_t kKeyFrameFlag = 0x10;

std::string_view HandlerOf(int codec)
{
    if (KX_IsH265Codec(codec))
        return "H265";
    return codec == kCodecMjpeg || codec == kCodecJpeg ? "MJPG" : "H264";
}

void WriteMainHeader(ByteWriter& out, const AviHeader& header)
{
    constexpr uint32_t kMaxBytesPerSecond = 50'000;
    constexpr uint32_t kIndexedAndInterleaved = 0x910;
    out.Text("avih").U32(56);
    // Microseconds per frame, rounded to the nearest: a rate of 29970 gives 33367. The rate must
    // not be 0.
    const uint64_t frameTime = (uint64_t(kMicrosecondsPerSecond) * kAviRateScale + header.rate / 2) / header.rate;
    out.U32(uint32_t(frameTime)).U32(kMaxBytesPerSecond).U32(0).U32(kIndexedAndInterleaved);
    out.U32(header.videoFrames).U32(0).U32(header.hasAudio ? 2 : 1).U32(kVideoBufferSize);
    out.U32(header.width).U32(header.height).Zeros(16);
}

void WriteVideoList(ByteWriter& out, const AviHeader& header)
{
    constexpr uint32_t kBitmapInfoSize = 40;
    const std::string_view handler = HandlerOf(header.codec);
    out.Text("LIST").U32(kVideoListSize).Text("strl");
    out.Text("strh").U32(kStreamHeaderSize).Text("vids").Text(handler).Zeros(12);
    // Scale and rate form a fraction: 25000 / 1000 is 25 frames a second.
    out.U32(kAviRateScale)
        .U32(header.rate)
        .U32(0)
        .U32(header.videoFrames)
        .U32(kVideoBufferSize)
        .U32(kDefaultQuality)
        .U32(0);
    out.U16(0).U16(0).U16(uint16_t(header.width)).U16(uint16_t(header.height));
    out.Text("strf").U32(kBitmapInfoSize).U32(kBitmapInfoSize).U32(header.width).U32(header.height).U16(1).U16(24);
    out.Text(handler).U32(uint32_t(header.width) * uint32_t(header.height) * 3).Zeros(16);
}

void WriteAudioList(ByteWriter& out, const AviHeader& header)
{
    constexpr uint16_t kPcm = 1;
    constexpr uint16_t kSampleSize = 2;
    constexpr uint32_t kBytesPerSecond = kAudioSampleRate * kSampleSize;
    constexpr uint32_t kAudioBufferSize = 960;
    out.Text("LIST").U32(kAudioListSize).Text("strl");
    out.Text("strh").U32(kStreamHeaderSize).Text("auds").U32(kPcm).Zeros(12);
    // Here the fraction is bytes a second over bytes a sample, so the stream's length is counted
    // in samples.
    out.U32(kSampleSize).U32(kBytesPerSecond).U32(0).U32(header.audioSamples).U32(kAudioBufferSize);
    out.U32(kDefaultQuality).U32(kSampleSize).Zeros(8);
    out.Text("strf").U32(16).U16(kPcm).U16(1).U32(kAudioSampleRate).U32(kBytesPerSecond).U16(kSampleSize).U16(16);
}

// A reader of what follows the code; it has failed when the code is not there.
ByteReader After(ByteReader in, std::string_view code)
{
    // Searches from the reader's current position and takes the first match. The reader is a copy,
    // so the caller's stays where it was.
    const std::string_view rest = AsText(in.Rest());
    const size_t at = rest.find(code);
    if (at == std::string_view::npos) {
        in.Fail();
        return in;
    }
    return ByteReader(AsBytes(rest.substr(at + code.size())));
}

void ReadMainHeader(ByteReader in, AviHeader& header)
{
    // Skips the chunk's size field; the 28 bytes skipped next lie between the frame time and the
    // width.
    const uint32_t frameTime = in.Skip(4).U32();
    const uint16_t width = uint16_t(in.Skip(28).U32());
    const uint16_t height = uint16_t(in.U32());
    if (!in.Ok())
        return;
    // The limits keep the rate from becoming 0, by which others divide: the longest frame time,
    // 1,000,000, still gives 1000. A frame time of 33367 gives back 29970.
    if (frameTime != 0 && frameTime <= kMicrosecondsPerSecond)
        header.rate = uint32_t((uint64_t(kMicrosecondsPerSecond) * kAviRateScale + frameTime / 2) / frameTime);
    header.width = width;
    header.height = height;
}

} // namespace

std::vector<uint8_t> AviHeader::Build() const
{
    // "hdrl" (4), the main header (8 + 56) and the video list (8 + 116).
    constexpr uint32_t kVideoOnlyListSize = 192;
    ByteWriter out;
    out.Text("RIFF").U32(uint32_t(movieEnd + indexBytes)).Text("AVI ");
    out.Text("LIST").U32(kVideoOnlyListSize + (hasAudio ? kAviChunkHeaderSize + kAudioListSize : 0)).Text("hdrl");
    WriteMainHeader(out, *this);
    WriteVideoList(out, *this);
    if (hasAudio)
        WriteAudioList(out, *this);
    // Fills up to the movie list. Without audio 212 bytes are written by now, so the junk is 2036
    // - 212 - 8 = 1816 bytes; with audio it is 1716.
    const uint32_t junkSize = uint32_t(kMovieListAt - out.Size() - kAviChunkHeaderSize);
    out.Text("JUNK").U32(junkSize).Zeros(junkSize);
    out.Text("LIST").U32(uint32_t(movieEnd - kMoviAt)).Text("movi");
    return out.Take();
}

AviHeader AviHeader::Parse(ByteSpan area)
{
    constexpr uint32_t kLowestAudioRate = 4000;
    constexpr uint32_t kHighestAudioRate = 48000;
    const ByteReader in(area);
    AviHeader header;
    ReadMainHeader(After(in, "avih"), header);

    const std::string_view handler = After(in, "vids").Text(4);
    // H.264 needs no test, being the default. Both JPEG codecs are written as "MJPG" and come back
    // as kCodecMjpeg.
    for (int codec : {kCodecH265, kCodecMjpeg}) {
        if (handler == HandlerOf(codec))
            header.codec = codec;
    }

    ByteReader waveFormat = After(After(in, "auds"), "strf");
    // Skips the chunk size, the format tag and the channel count.
    const uint32_t audioRate = waveFormat.Skip(8).U32();
    header.hasAudio = waveFormat.Ok();
    if (audioRate >= kLowestAudioRate && audioRate <= kHighestAudioRate)
        header.audioRate = int(audioRate);

    // The list's size stands just before "movi" and counts from there: a size of 1004 puts the end
    // at 2044 + 1004 = 3048.
    const uint32_t movieSize = ByteReader(area).Seek(kMoviAt - 4).U32();
    header.movieEnd = movieSize != 0 ? uint64_t(kMoviAt) + movieSize : 0;
    return header;
}

AviIndexEntry AviIndexEntry::Read(ByteReader& in)
{
    // The fields are read in the order written here, which braces guarantee; it must stay the
    // order in the file.
    return {.isVideo = in.Text(4) == kAviVideoChunk,
            .isKey = in.U32() != 0,
            .fileOffset = uint64_t(in.U32()) + AviHeader::kMoviAt,
            .dataSize = in.U32()};
}

void AviIndexEntry::Write(ByteWriter& out) const
{
    out.Text(isVideo ? kAviVideoChunk : kAviAudioChunk).U32(isKey ? kKeyFrameFlag : 0);
    // A chunk right after the header area, at 2048, is stored as 4.
    out.U32(uint32_t(fileOffset - AviHeader::kMoviAt)).U32(dataSize);
}
