/*
 * Decodes the header at the start of a ".kvr" record into one common form. Parse checks the start
 * code, lets the code byte choose the layout, and takes the header's size from how far the reader
 * has come. Each layout must therefore consume its header to the last byte, even the bytes it
 * ignores.
 */
#include "KXRecord/format/KvrHeader.h"

namespace {

void ReadCurrent(ByteReader& in, KvrHeader& header)
{
    header.payloadLength = in.U32();
    // Read in a statement of its own, because the order in which a call's arguments are evaluated
    // is not fixed.
    const uint32_t packedTime = in.U32();
    header.time = CKXTime::FromPacked(packedTime, in.U16());
    header.codec = in.U8();
    // From quarters; 29.75 is how 29.97 is stored.
    header.frameRate = (in.U8() + 1) / 4;
    header.width = in.U16();
    header.height = in.U16();
}

// Sizes are stored in units of 8 pixels: 240 stands for a width of 1920. The reads add up to 12
// bytes, 16 with the start code and code byte.
void ReadOldLong(ByteReader& in, KvrHeader& header)
{
    constexpr int kRateMask = 0x1F;
    constexpr int kSizeUnit = 8;
    header.codec = kCodecH264;
    header.frameRate = in.Skip(1).U8() & kRateMask;
    header.width = in.U8() * kSizeUnit;
    header.height = in.U8() * kSizeUnit;
    header.time = CKXTime::FromPacked(in.U32());
    const uint32_t length = in.U24();
    header.payloadLength = header.Is(KvrHeader::kOldTimeMark) ? 0 : length;
    in.Skip(1);
}

void ReadOldAudio(ByteReader& in, KvrHeader& header)
{
    constexpr int kAlaw = 14;
    constexpr int kRate8000 = 2;
    const int format = in.U8();
    const int rate = in.U8();
    header.codec = format == kAlaw && rate == kRate8000 ? kCodecG711A : kCodecNone;
    // A negative length counts as an empty payload.
    header.payloadLength = uint32_t(std::max<int>(in.I16(), 0));
}

} // namespace

std::optional<KvrHeader> KvrHeader::Parse(ByteSpan bytes)
{
    ByteReader in(bytes);
    if (AsText(in.Bytes(kStartCode.size())) != kStartCode)
        return std::nullopt;
    KvrHeader header{.code = in.U8()};
    // Takes the whole range, including values that have no name in Code.
    if (header.code >= kPredicted && header.code <= kDeviceKey) {
        ReadCurrent(in, header);
    } else if (header.Is(kOldKey, kOldLong, kOldTimeMark)) {
        ReadOldLong(in, header);
    } else if (header.Is(kOldAudio)) {
        ReadOldAudio(in, header);
    } else if (header.Is(kOldPredicted, kOldShort)) {
        header.payloadLength = in.U24();
        in.Skip(1);
    } else {
        return std::nullopt;
    }
    header.size = uint32_t(in.Position());
    // Checked once after all reads, so a header cut short gives nothing, however many fields were
    // filled.
    return in.Ok() ? std::optional(header) : std::nullopt;
}
