/*
 * Builds an interlaced H.264 stream bit by bit, without an encoder, and keeps it as a cached file.
 * FieldClip loops over the frames and their two fields, lets SequenceParameters, PictureParameters
 * and Field fill a BitWriter each, and hands the bytes to AppendUnit, which frames them for the
 * byte stream. The slice header in Field has to match the two parameter sets: they decide which of
 * its fields are present and how wide they are, so a change on one side needs the matching change
 * on the other.
 */
#include "support/FieldClip.h"

#include "support/Folders.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace test {
namespace {

constexpr int kMacroblock = 16;
constexpr int kPcmMacroblock = 25;
constexpr int kIdrSlice = 5;
constexpr int kSlice = 1;

// Exp-Golomb and fixed-width fields, most significant bit first.
class BitWriter {
public:
    void Bits(uint32_t value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit)
            Bit(value >> bit & 1);
    }
    void Bit(bool bit)
    {
        m_current = uint8_t(m_current << 1 | bit);
        if (++m_filled == 8)
            Flush();
    }
    void Unsigned(uint32_t value)
    {
        // Finds the number of bits below the leading one of value + 1, then writes that many zeros
        // before it. For 4, value + 1 is 101 in binary and length is 2, so 00101 goes out.
        int length = 0;
        while ((value + 1) >> (length + 1))
            ++length;
        Bits(0, length);
        Bits(value + 1, length + 1);
    }
    // Maps 0, 1, -1, 2, -2 to 0, 1, 2, 3, 4.
    void Signed(int32_t value) { Unsigned(value > 0 ? uint32_t(2 * value - 1) : uint32_t(-2 * value)); }
    void AlignWithZeros()
    {
        while (m_filled != 0)
            Bit(false);
    }
    // Adds at least one bit, so a writer that is already aligned gains a whole byte 0x80.
    void Trail()
    {
        Bit(true);
        AlignWithZeros();
    }
    // Goes past the bits waiting in m_current, so the writer must be aligned first or the order of
    // the output breaks.
    void Byte(uint8_t byte) { m_bytes.push_back(byte); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void Flush()
    {
        m_bytes.push_back(m_current);
        m_current = 0;
        m_filled = 0;
    }

    std::vector<uint8_t> m_bytes;
    uint8_t m_current = 0;
    int m_filled = 0;
};

void AppendUnit(std::string& stream, uint8_t header, const std::vector<uint8_t>& payload)
{
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // it.
    stream += std::string("\0\0\0\1", 4) + char(header);
    int zeros = 0;
    for (const uint8_t byte : payload) {
        // Two zeros and a byte up to 3 could be read as a start code or an escape, so a 3 goes
        // between: 00 00 01 becomes 00 00 03 01.
        if (zeros == 2 && byte <= 3) {
            stream += '\3';
            zeros = 0;
        }
        stream += char(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

// Main profile, level 3, fields only, POC type 0 with 8 bits.
std::vector<uint8_t> SequenceParameters(int width, int height)
{
    BitWriter out;
    out.Bits(77, 8);
    out.Bits(0, 8);
    out.Bits(30, 8);
    out.Unsigned(0);
    out.Unsigned(0); // 4 bits of frame number
    out.Unsigned(0);
    out.Unsigned(4); // 8 bits of picture order
    out.Unsigned(1);
    out.Bit(false);
    out.Unsigned(uint32_t(width / kMacroblock - 1));
    // Counted in pairs of macroblock rows, as each field holds half the lines: a height of 64
    // gives 1, a width of 64 gives 3.
    out.Unsigned(uint32_t(height / (2 * kMacroblock) - 1));
    out.Bit(false); // not frames only
    out.Bit(false); // no adaptive frame and field macroblocks
    // H.264 demands this flag, direct 8x8 inference, once frames are not the only coding.
    out.Bit(true);
    out.Bit(false);
    out.Bit(false);
    out.Trail();
    return out.Bytes();
}

std::vector<uint8_t> PictureParameters()
{
    BitWriter out;
    out.Unsigned(0);
    out.Unsigned(0);
    out.Bit(false); // CAVLC
    out.Bit(false);
    out.Unsigned(0);
    out.Unsigned(0);
    out.Unsigned(0);
    out.Bit(false);
    out.Bits(0, 2);
    out.Signed(0);
    out.Signed(0);
    out.Signed(0);
    out.Bit(true); // the deblocking filter can be turned off
    out.Bit(false);
    out.Bit(false);
    out.Trail();
    return out.Bytes();
}

// An I slice of raw macroblocks: a pattern that moves with the frame and differs between the fields.
std::vector<uint8_t> Field(int width, int height, int frame, int keyInterval, bool isBottom)
{
    const int inGroup = frame % keyInterval;
    const bool isIdr = inGroup == 0 && !isBottom;
    BitWriter out;
    out.Unsigned(0);
    out.Unsigned(7);
    out.Unsigned(0);
    // Bits keeps the low bits alone, so the number wraps at 16, as the sequence parameters
    // declare.
    out.Bits(uint32_t(inGroup), 4);
    out.Bit(true);
    out.Bit(isBottom);
    if (isIdr)
        out.Unsigned(uint32_t(frame / keyInterval % 2));
    // Frame 3 of a group gets 12 for its top field and 14 for its bottom one.
    out.Bits(uint32_t(4 * inGroup + 2 * isBottom), 8);
    // The unit header marks the slice as a reference, so marking flags follow: two for an IDR
    // slice, one for another.
    out.Bit(false);
    if (isIdr)
        out.Bit(false);
    out.Signed(0);
    // Turns the deblocking filter off. The field is present because PictureParameters announces
    // it.
    out.Unsigned(1);

    const int columns = width / kMacroblock;
    const int rows = height / 2 / kMacroblock;
    for (int macroblock = 0; macroblock < columns * rows; ++macroblock) {
        out.Unsigned(kPcmMacroblock);
        // Raw samples begin on a byte boundary. After the first macroblock the type takes 9 bits,
        // so 7 zeros follow.
        out.AlignWithZeros();
        const int left = macroblock % columns * kMacroblock;
        const int top = macroblock / columns * kMacroblock;
        for (int y = 0; y < kMacroblock; ++y) {
            // Luma stays within 16 to 215 and chroma within 64 to 191, so no sample is zero.
            for (int x = 0; x < kMacroblock; ++x)
                out.Byte(uint8_t(16 + (3 * (left + x) + 2 * (top + y) + 7 * frame + 60 * isBottom) % 200));
        }
        for (int plane = 0; plane < 2; ++plane) {
            for (int sample = 0; sample < kMacroblock * kMacroblock / 4; ++sample)
                out.Byte(uint8_t(64 + (plane * 50 + sample + 11 * frame) % 128));
        }
    }
    out.Trail();
    return out.Bytes();
}

} // namespace

std::string FieldClip(int width, int height, int frames, int keyInterval)
{
    const std::string path = CachePath("clips/fields-" + std::to_string(width) + "x" + std::to_string(height) + "-" +
                                       std::to_string(frames) + "-" + std::to_string(keyInterval) + ".h264");
    if (Exists(path))
        return path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    constexpr uint8_t kDelimiter[] = {0x10};
    std::string stream;
    for (int frame = 0; frame < frames; ++frame) {
        for (const bool isBottom : {false, true}) {
            const bool isIdr = frame % keyInterval == 0 && !isBottom;
            AppendUnit(stream, 0x09, {std::begin(kDelimiter), std::end(kDelimiter)});
            // Repeated before each key frame, so that decoding can start at any of them.
            if (isIdr) {
                AppendUnit(stream, 0x67, SequenceParameters(width, height));
                AppendUnit(stream, 0x68, PictureParameters());
            }
            AppendUnit(stream, uint8_t(0x40 | (isIdr ? kIdrSlice : kSlice)),
                       Field(width, height, frame, keyInterval, isBottom));
        }
    }
    // Written whole under another name first, as tests run side by side.
    const std::string partial = path + ".partial" + std::to_string(reinterpret_cast<uintptr_t>(&stream));
    WriteText(partial, stream);
    std::rename(partial.c_str(), path.c_str());
    return path;
}

} // namespace test
