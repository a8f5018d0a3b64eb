#include "KXRtsp/JpegHeaders.h"

#include <algorithm>
#include <array>

// The tables are those of ITU-T T.81, Annex K.
namespace {

using Bytes = std::vector<uint8_t>;

enum Marker : uint8_t { kSof0 = 0xC0, kDht = 0xC4, kSoi = 0xD8, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD, kApp0 = 0xE0 };

constexpr size_t kTableSize = 64;

constexpr uint8_t kLumaQuantization[kTableSize] = {
    16, 11,  12, 14, 12, 10, 16,  14,  13,  14, 18, 17,  16,  19,  24,  40,  26, 24,  22,  22, 24, 49,
    35, 37,  29, 40, 58, 51, 61,  60,  57,  51, 56, 55,  64,  72,  92,  78,  64, 68,  87,  69, 55, 56,
    80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
// The rest of this table repeats kChromaQuantizationRest.
constexpr uint8_t kChromaQuantizationStart[] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66};
constexpr uint8_t kChromaQuantizationRest = 99;

using CodeCounts = std::array<uint8_t, 16>;

constexpr CodeCounts kLumaDcCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1};
constexpr CodeCounts kChromaDcCounts = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr CodeCounts kLumaAcCounts = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125};
constexpr CodeCounts kChromaAcCounts = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119};

constexpr uint8_t kDcSymbols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The symbols with codes under 16 bits. All others follow them in ascending order.
constexpr uint8_t kLumaAcCommon[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                                     0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                                     0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82};
constexpr uint8_t kChromaAcCommon[] = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12,
                                       0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14,
                                       0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
                                       0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1};

// An AC symbol is a run of zeros and the bit count, 1 to 10, of the value that follows.
Bytes AcSymbols(ByteSpan common)
{
    Bytes symbols(common.begin(), common.end());
    for (int run = 0; run < 16; ++run) {
        for (int bits = 1; bits <= 10; ++bits) {
            const auto symbol = uint8_t(run << 4 | bits);
            if (std::find(common.begin(), common.end(), symbol) == common.end())
                symbols.push_back(symbol);
        }
    }
    return symbols;
}

uint8_t High(size_t value)
{
    return uint8_t(value >> 8);
}

void AddSegment(Bytes& out, Marker marker, const Bytes& fields, ByteSpan first = {}, ByteSpan second = {})
{
    const size_t length = 2 + fields.size() + first.size() + second.size();
    const uint8_t head[] = {0xFF, marker, High(length), uint8_t(length)};
    for (ByteSpan part : {ByteSpan(head), ByteSpan(fields), first, second})
        std::copy(part.begin(), part.end(), std::back_inserter(out));
}

} // namespace

Bytes MakeQuantizationTables(int quality)
{
    Bytes tables(2 * kTableSize, kChromaQuantizationRest);
    std::copy(std::begin(kChromaQuantizationStart), std::end(kChromaQuantizationStart),
              std::copy_n(kLumaQuantization, kTableSize, tables.begin()));
    quality = std::clamp(quality, 1, 99);
    const int percent = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (uint8_t& entry : tables)
        entry = uint8_t(std::clamp((entry * percent + 50) / 100, 1, 255));
    return tables;
}

Bytes MakeJpegHeaders(const JpegFormat& format)
{
    Bytes out = {0xFF, kSoi};
    AddSegment(out, kApp0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    if (format.restartInterval != 0)
        AddSegment(out, kDri, {High(format.restartInterval), uint8_t(format.restartInterval)});

    const ByteSpan tables = format.quantization;
    const uint8_t chromaTable = tables.size() > kTableSize;
    const size_t tableSize = tables.size() >> chromaTable;
    for (uint8_t table = 0; table <= chromaTable; ++table)
        AddSegment(out, kDqt, {table}, tables.subspan(table * tableSize, tableSize));

    const uint8_t lumaSampling = format.halvesChromaRows ? 0x22 : 0x21;
    const uint8_t components[] = {3, 1, lumaSampling, 0, 2, 0x11, chromaTable, 3, 0x11, chromaTable};
    AddSegment(out, kSof0, {8, High(format.height), uint8_t(format.height), High(format.width), uint8_t(format.width)},
               components);

    AddSegment(out, kDht, {0x00}, kLumaDcCounts, kDcSymbols);
    AddSegment(out, kDht, {0x10}, kLumaAcCounts, AcSymbols(kLumaAcCommon));
    AddSegment(out, kDht, {0x01}, kChromaDcCounts, kDcSymbols);
    AddSegment(out, kDht, {0x11}, kChromaAcCounts, AcSymbols(kChromaAcCommon));
    AddSegment(out, kSos, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    return out;
}
