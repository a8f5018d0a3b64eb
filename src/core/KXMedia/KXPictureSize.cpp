#include "KXMedia/KXPictureSize.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";
constexpr std::string_view kPngHeaderChunk = "IHDR";
constexpr std::string_view kBmpSignature = "BM";
constexpr std::string_view kGifSignatures[] = {"GIF87a", "GIF89a"};

bool StartsWith(ByteSpan bytes, std::string_view signature)
{
    return AsText(bytes).starts_with(signature);
}

std::optional<KXPictureSize> Checked(const ByteReader& in, uint64_t width, uint64_t height)
{
    if (!in.Ok() || width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX)
        return std::nullopt;
    return KXPictureSize{uint32_t(width), uint32_t(height)};
}

std::optional<KXPictureSize> ReadPngSize(ByteReader in)
{
    in.Skip(kPngSignature.size()).U32BE();
    if (AsText(in.Bytes(kPngHeaderChunk.size())) != kPngHeaderChunk)
        return std::nullopt;
    const uint32_t width = in.U32BE();
    return Checked(in, width, in.U32BE());
}

std::optional<KXPictureSize> ReadBmpSize(ByteReader in)
{
    // The file header; then the size of the information header, which tells its form.
    constexpr size_t kFileHeaderSize = 14;
    constexpr uint32_t kCoreHeaderSize = 12;
    if (in.Skip(kFileHeaderSize).U32() == kCoreHeaderSize) {
        const uint16_t width = in.U16();
        return Checked(in, width, in.U16());
    }
    const int32_t width = in.I32();
    // A negative height is a picture stored from the top down.
    const int64_t height = in.I32();
    return width > 0 ? Checked(in, uint64_t(width), uint64_t(std::llabs(height))) : std::nullopt;
}

std::optional<KXPictureSize> ReadGifSize(ByteReader in)
{
    const uint16_t width = in.Skip(kGifSignatures[0].size()).U16();
    return Checked(in, width, in.U16());
}

// Start of frame: every marker from 0xC0 to 0xCF but those for tables and arithmetic coding.
bool IsJpegFrameHeader(uint8_t marker)
{
    constexpr uint8_t kHuffmanTables = 0xC4, kExtension = 0xC8, kArithmeticTables = 0xCC;
    return (marker & 0xF0) == 0xC0 && marker != kHuffmanTables && marker != kExtension && marker != kArithmeticTables;
}

// Markers without a length: TEM and the restart markers.
bool IsJpegStandalone(uint8_t marker)
{
    constexpr uint8_t kTemporary = 0x01, kFirstRestart = 0xD0, kLastRestart = 0xD7;
    return marker == kTemporary || (marker >= kFirstRestart && marker <= kLastRestart);
}

std::optional<KXPictureSize> ReadJpegSize(ByteReader in)
{
    constexpr uint8_t kMarkerStart = 0xFF, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
    constexpr uint16_t kLengthSize = 2;
    in.U16BE();
    while (in.Ok()) {
        if (in.U8() != kMarkerStart)
            return std::nullopt;
        uint8_t marker = in.U8();
        while (marker == kMarkerStart && in.Ok())
            marker = in.U8();
        if (IsJpegStandalone(marker))
            continue;
        // A frame header comes before the first scan, and a height of 0 would be given only after it.
        if (marker == kStartOfScan || marker == kEndOfImage)
            return std::nullopt;
        const uint16_t length = in.U16BE();
        if (length < kLengthSize)
            return std::nullopt;
        ByteReader segment = in.Sub(length - kLengthSize);
        if (IsJpegFrameHeader(marker)) {
            const uint16_t height = segment.Skip(1).U16BE();
            return Checked(segment, segment.U16BE(), height);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<KXPictureSize> KX_ReadPictureSize(ByteSpan bytes)
{
    constexpr std::string_view kJpegStart = "\xFF\xD8";
    const ByteReader in(bytes);
    if (StartsWith(bytes, kJpegStart))
        return ReadJpegSize(in);
    if (StartsWith(bytes, kPngSignature))
        return ReadPngSize(in);
    if (StartsWith(bytes, kBmpSignature))
        return ReadBmpSize(in);
    for (std::string_view signature : kGifSignatures) {
        if (StartsWith(bytes, signature))
            return ReadGifSize(in);
    }
    return std::nullopt;
}

bool KX_IsPictureAllowed(ByteSpan bytes)
{
    const auto size = KX_ReadPictureSize(bytes);
    return size && bytes.size() <= kLargestPictureFile && size->width <= kLargestPictureSide &&
           size->height <= kLargestPictureSide &&
           uint64_t(size->width) * size->height * kDecodedBytesPerPixel <= kLargestDecodedPicture;
}
