#include "devicelib/protocol/Alarms.h"

#include "devicelib/protocol/ServiceRequests.h"
#include "devicelib/protocol/StrParse.h"
#include "kxbase/ByteWriter.h"
#include "kxbase/KXString.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace GX_LIB {

namespace {

enum AlarmKind : int {
    kKindState = 0,
    kKindWord = 1,
    kKindByte = 2,
    kKindRecord = 3,
    kKindMask = 4,
    kKindSecondRecord = 5,
    kFirstCodeKind = 100,
    kKindEvent = 351,
    kKindText = 354,
    kKindExtra = 10000,
};

constexpr size_t kStateFlags = 16;
constexpr size_t kStateRecordSize = 8 + 3 * kStateFlags;
constexpr size_t kRecordSize = 16;

// The kinds of a row have consecutive message types.
struct KindRow {
    int firstKind;
    int lastKind;
    int firstType;
    size_t flagCount;
};
constexpr size_t kRawCopy = 0;
constexpr size_t kEveryBit = SIZE_MAX;
constexpr KindRow kKindRows[] = {
    {101, 101, 0x2101, 32},       {102, 104, 0x2102, kEveryBit}, {105, 105, 0x2105, 32},
    {106, 106, 0x2106, 1},        {107, 107, 0x2107, 32},        {108, 108, 0x2108, 1},
    {110, 112, 0x210A, 16},       {113, 113, 0x211E, 1},         {257, 258, 0x210E, 32},
    {259, 261, 0x2110, kRawCopy}, {262, 272, 0x2113, 32},        {274, 274, 0x211F, 32},
    {275, 284, 0x2120, kRawCopy}, {285, 290, 0x2130, kRawCopy},  {291, 291, 0x2138, kRawCopy},
    {292, 292, 0x2137, 32},       {293, 293, 0x2139, kRawCopy},  {294, 295, 0x2140, kRawCopy},
    {297, 298, 0x2142, 32},       {299, 306, 0x2144, kRawCopy},  {311, 319, 0x214C, kRawCopy},
    {352, 353, 0x3002, 16},       {355, 355, 0x3001, 16},        {kKindExtra, kKindExtra, 0x2136, kRawCopy},
};

constexpr std::pair<uint8_t, uint8_t> kEventNumbers[] = {
    {0, 1},   {1, 6},   {2, 2},    {3, 5},   {4, 3},    {5, 6},    {6, 7},    {7, 7},    {10, 3},
    {11, 27}, {12, 4},  {13, 2},   {14, 2},  {15, 26},  {18, 10},  {19, 29},  {30, 11},  {35, 2},
    {36, 14}, {37, 15}, {38, 24},  {39, 2},  {40, 28},  {41, 31},  {42, 19},  {123, 13}, {124, 7},
    {125, 5}, {126, 3}, {127, 13}, {128, 3}, {131, 21}, {133, 18}, {140, 12}, {190, 16}, {241, 23},
};

bool IsWithin(int number, int first, int last)
{
    return number >= first && number <= last;
}

DvrAlarm MakeAlarm(int kind, ByteSpan data)
{
    return {kind, {data.begin(), data.end()}};
}

// One byte for each of the first `count` bits; the bits beyond the mask's end are clear.
Bytes Flags(ByteSpan mask, size_t count)
{
    Bytes flags(count);
    for (size_t i = 0; i < count; ++i)
        flags[i] = FieldView(mask).U8(i / 8) >> (i % 8) & 1;
    return flags;
}

DvrAlarm ReadStateRecord(const DvrPacket& packet, DvrAlarmCounts counts)
{
    ByteWriter record;
    record.I32(counts.channels).I32(counts.inputs);
    for (const auto& [offset, count] : {std::pair(16, counts.inputs), {24, counts.channels}, {20, counts.channels}}) {
        const size_t used = std::clamp(count, 0, int(kStateFlags));
        record.Bytes(Flags(packet.Slice(offset, 4), used)).Zeros(kStateFlags - used);
    }
    return {kKindState, record.Take()};
}

std::optional<DvrAlarm> ReadStateReply(const DvrPacket& packet, DvrAlarmCounts counts)
{
    constexpr int kMaskInHeader = 10;
    const ByteSpan body = packet.Body();
    const auto front = [body](AlarmKind kind, size_t size) {
        return body.size() >= size ? std::optional(MakeAlarm(kind, body.first(size))) : std::nullopt;
    };
    if (packet.Selector() == kMaskInHeader)
        return MakeAlarm(kKindMask, packet.Slice(29, 2));
    if (body.empty())
        return ReadStateRecord(packet, counts);
    switch (packet.Selector()) {
    case 3: return front(kKindSecondRecord, kRecordSize);
    case 6: return MakeAlarm(kKindRecord, body);
    case 8: return front(kKindByte, 1);
    case 9: return front(kKindWord, 4);
    default: return std::nullopt;
    }
}

std::optional<DvrAlarm> ReadCodedAlarm(const DvrPacket& packet)
{
    const int code = packet.U8(12);
    if (code == 5 && packet.U8(13) == 1)
        return MakeAlarm(kKindText, packet.Body());
    const bool isKnown = IsWithin(code, 1, 8) || IsWithin(code, 10, 13) || IsWithin(code, 157, 195) ||
                         IsWithin(code, 197, 206) || IsWithin(code, 211, 219) || IsWithin(code, 251, 255);
    return isKnown ? std::optional(MakeAlarm(kFirstCodeKind + code, packet.Body())) : std::nullopt;
}

std::optional<DvrAlarmBlock> MakeStateBlock(int kind, ByteSpan data)
{
    const auto ofSize = [data](size_t size, int type, Bytes block) {
        return data.size() == size ? std::optional(DvrAlarmBlock{type, std::move(block)}) : std::nullopt;
    };
    const Bytes copy(data.begin(), data.end());
    switch (kind) {
    case kKindState: return ofSize(kStateRecordSize, 0x1100, copy);
    case kKindWord: return ofSize(4, 0x1103, copy);
    case kKindByte: return ofSize(1, 0x1102, {FieldView(data).U8(0), 0, 0, 0});
    case kKindRecord: return ofSize(kRecordSize, 0x1101, copy);
    case kKindMask: return ofSize(2, 0x1104, Flags(data, kStateFlags));
    case kKindSecondRecord: return ofSize(kRecordSize, 0x1105, copy);
    default: return std::nullopt;
    }
}

uint32_t EventNumber(uint8_t event)
{
    for (const auto& [known, number] : kEventNumbers)
        if (known == event)
            return number;
    return 0;
}

std::optional<DvrAlarmBlock> MakeEventBlock(ByteSpan data)
{
    constexpr int kEventMessage = 0x3000;
    ByteReader in(data);
    ByteWriter block;
    block.U32(EventNumber(in.U8()));
    block.U16(in.U8());
    block.U16(in.U8()).Zeros(8);
    return in.Ok() ? std::optional(DvrAlarmBlock{kEventMessage, block.Take()}) : std::nullopt;
}

// "3::Audio-High&&4::Low". The items beyond the block's room are left out.
std::optional<DvrAlarmBlock> MakeTextBlock(ByteSpan data)
{
    constexpr int kTextMessage = 0x210D;
    constexpr size_t kMostEntries = 16;
    constexpr size_t kEntrySize = 268;

    CStrParse text("&&");
    if (!text.Parse(FieldView(data).Text()))
        return std::nullopt;
    const std::vector<std::string>& items = text.Items();
    Bytes block(4 + kMostEntries * kEntrySize);
    PutNumber(block, 0, 4, int64_t(std::min(items.size(), kMostEntries)));
    for (size_t i = 0; i < items.size(); ++i) {
        CStrParse parts("::");
        if (!parts.Parse(items[i]))
            return std::nullopt;
        if (i < kMostEntries)
            ByteWriter(std::span(block).subspan(4 + i * kEntrySize))
                .I32(KX_LeadingNumber<int32_t>(parts.GetItem(0)).value_or(0))
                .U32(KX_EqualNoCase(parts.GetItem(1), "Audio-High"));
    }
    return DvrAlarmBlock{kTextMessage, std::move(block)};
}

std::optional<DvrAlarmBlock> MakeBlockOfRow(const KindRow& row, int kind, ByteSpan data)
{
    const int type = row.firstType + (kind - row.firstKind);
    if (row.flagCount == kRawCopy)
        return DvrAlarmBlock{type, {data.begin(), data.end()}};
    if (data.size() == 4 || data.size() == 8 || data.size() == 16)
        return DvrAlarmBlock{type, Flags(data, row.flagCount == kEveryBit ? 8 * data.size() : row.flagCount)};
    // The flag kinds that are numbered among the raw ones are reported whatever their size.
    return IsWithin(kind, 275, 306) ? std::optional(DvrAlarmBlock{type, Bytes(row.flagCount)}) : std::nullopt;
}

} // namespace

std::optional<DvrAlarm> DvrReadAlarm(const DvrPacket& packet, int mode, DvrAlarmCounts counts)
{
    const Command command = packet.GetCommand();
    if (command == Command::StateReply && mode == kListenPlain)
        return ReadStateReply(packet, counts);
    if (command == Command::Alarm && mode == kListenExtended)
        return ReadCodedAlarm(packet);
    if (command == Command::ExtraAlarm && packet.U8(12) == 1)
        return MakeAlarm(kKindExtra, packet.Body());
    return std::nullopt;
}

std::optional<DvrAlarmBlock> DvrMakeAlarmBlock(int kind, ByteSpan data)
{
    if (kind < kFirstCodeKind)
        return MakeStateBlock(kind, data);
    if (kind == kKindEvent)
        return MakeEventBlock(data);
    if (kind == kKindText)
        return MakeTextBlock(data);
    for (const KindRow& row : kKindRows)
        if (IsWithin(kind, row.firstKind, row.lastKind))
            return MakeBlockOfRow(row, kind, data);
    return std::nullopt;
}

} // namespace GX_LIB
