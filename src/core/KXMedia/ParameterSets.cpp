#include "KXMedia/ParameterSets.h"

#include <algorithm>
#include <array>

namespace {

constexpr int64_t kLargestSide = 65535;
constexpr uint32_t kChroma444 = 3;

// Most significant bit first, without the emulation-prevention bytes. Like ByteReader, it fails for good at the end.
class BitReader {
public:
    explicit BitReader(ByteSpan bytes) : m_in(bytes) {}

    bool Ok() const { return m_in.Ok(); }

    bool Flag()
    {
        if (m_bitsLeft == 0)
            NextByte();
        return m_byte >> --m_bitsLeft & 1;
    }

    uint32_t Bits(int count)
    {
        uint32_t value = 0;
        while (count-- > 0)
            value = value << 1 | Flag();
        return value;
    }

    // Exp-Golomb codes.
    int64_t Unsigned()
    {
        constexpr int kMostZeros = 31;
        int zeros = 0;
        while (!Flag()) {
            if (++zeros > kMostZeros) {
                m_in.Fail();
                return 0;
            }
        }
        return (int64_t(1) << zeros) - 1 + Bits(zeros);
    }

    int64_t Signed()
    {
        const int64_t code = Unsigned();
        return code % 2 ? (code + 1) / 2 : -(code / 2);
    }

    void SkipCodes(int64_t count)
    {
        while (count-- > 0 && Ok())
            Unsigned();
    }

private:
    void NextByte()
    {
        m_byte = m_in.U8();
        if (m_byte == 3 && m_zeros >= 2) {
            m_byte = m_in.U8();
            m_zeros = 0;
        }
        m_zeros = m_byte == 0 ? m_zeros + 1 : 0;
        m_bitsLeft = 8;
    }

    ByteReader m_in;
    uint8_t m_byte = 0;
    int m_bitsLeft = 0;
    int m_zeros = 0;
};

struct Size {
    int64_t width = 0;
    int64_t height = 0;
};

// Cropping counts in chroma samples.
Size CropUnit(int64_t chromaFormat)
{
    constexpr std::array<Size, 4> kUnits = {{{1, 1}, {2, 2}, {2, 1}, {1, 1}}};
    return chromaFormat <= kChroma444 ? kUnits[size_t(chromaFormat)] : Size{};
}

std::optional<KXSpsInfo> ReadCropping(BitReader& in, Size size, Size unit, uint32_t profile)
{
    if (in.Flag()) {
        size.width -= (in.Unsigned() + in.Unsigned()) * unit.width;
        size.height -= (in.Unsigned() + in.Unsigned()) * unit.height;
    }
    if (!in.Ok() || std::min(size.width, size.height) < 1 || std::max(size.width, size.height) > kLargestSide)
        return std::nullopt;
    return KXSpsInfo{int(size.width), int(size.height), profile};
}

void SkipScalingList(BitReader& in, int entries)
{
    for (int64_t scale = 8; entries > 0 && scale != 0; --entries)
        scale = (scale + in.Signed() + 256) % 256;
}

// What only the high profiles have. Returns the chroma format.
int64_t ReadH264Extensions(BitReader& in, uint32_t profile)
{
    constexpr std::array<uint32_t, 7> kHighProfiles = {100, 110, 122, 244, 44, 83, 86};
    constexpr int kSmallLists = 6;
    if (std::find(kHighProfiles.begin(), kHighProfiles.end(), profile) == kHighProfiles.end())
        return 1;

    const int64_t chromaFormat = in.Unsigned();
    if (chromaFormat == kChroma444)
        in.Flag();   // separate colour planes
    in.SkipCodes(2); // bit depths
    in.Flag();       // transform bypass
    const int lists = !in.Flag() ? 0 : chromaFormat == kChroma444 ? 12 : 8;
    for (int list = 0; list < lists; ++list) {
        if (in.Flag())
            SkipScalingList(in, list < kSmallLists ? 16 : 64);
    }
    return chromaFormat;
}

void SkipH264PictureOrder(BitReader& in)
{
    const int64_t type = in.Unsigned();
    if (type == 0) {
        in.SkipCodes(1);
    } else if (type == 1) {
        in.Flag();
        in.SkipCodes(2);
        in.SkipCodes(in.Unsigned());
    }
}

void SkipH265ProfileTierLevel(BitReader& in, uint32_t subLayers)
{
    constexpr int kProfileBits = 88;
    constexpr int kLevelBits = 8;
    in.Bits(kProfileBits + kLevelBits);
    uint32_t present = subLayers > 0 ? in.Bits(16) : 0;
    for (uint32_t layer = 0; layer < subLayers; ++layer, present <<= 2)
        in.Bits((present & 0x8000 ? kProfileBits : 0) + (present & 0x4000 ? kLevelBits : 0));
}

} // namespace

std::optional<KXSpsInfo> KX_ParseH264Sps(ByteSpan bytes)
{
    constexpr int kMacroblock = 16;
    BitReader in(bytes);
    const uint32_t profile = in.Bits(8);
    const uint32_t constraints = in.Bits(8);
    const uint32_t level = in.Bits(8);
    in.SkipCodes(1); // the set's id
    Size unit = CropUnit(ReadH264Extensions(in, profile));
    in.SkipCodes(1); // frame number bits
    SkipH264PictureOrder(in);
    in.SkipCodes(1); // reference frames
    in.Flag();       // gaps allowed

    Size size{(in.Unsigned() + 1) * kMacroblock, (in.Unsigned() + 1) * kMacroblock};
    if (const bool framesOnly = in.Flag(); !framesOnly) {
        in.Flag(); // adaptive frame and field
        size.height *= 2;
        unit.height *= 2;
    }
    in.Flag(); // direct 8x8 inference
    return ReadCropping(in, size, unit, profile | constraints << 8 | level << 16);
}

std::optional<KXSpsInfo> KX_ParseH265Sps(ByteSpan bytes)
{
    BitReader in(bytes);
    SkipH265ProfileTierLevel(in, in.Bits(8) >> 1 & 7);
    in.SkipCodes(1); // the set's id
    const int64_t chromaFormat = in.Unsigned();
    if (chromaFormat == kChroma444)
        in.Flag(); // separate colour planes
    const Size size{in.Unsigned(), in.Unsigned()};
    return ReadCropping(in, size, CropUnit(chromaFormat), 0);
}
