#include "devicelib/protocol/Records.h"

#include "devicelib/protocol/PackedTime.h"

#include <algorithm>

namespace GX_LIB {

namespace {

constexpr size_t kRecordEntrySize = 24;
constexpr size_t kMaxStates = 20;
constexpr uint8_t kEndOfStates = 2;

DvrRecordFileInfo ParseRecordEntry(int channel, const FieldView& entry)
{
    const uint32_t kind = entry.U8(0) >> 6;
    return {.channel = channel,
            .fileSize = entry.U32(12),
            .start = UnpackTime(entry.U32(4)),
            .end = UnpackTime(entry.U32(8)),
            .diskNumber = entry.U8(20),
            .startCluster = entry.U32(16),
            .recordKind = kind == 3 ? 4 : kind,
            .firstPosition = entry.U8(22),
            .secondPosition = entry.U8(21)};
}

} // namespace

std::vector<DvrRecordFileInfo> DvrParseRecordList(int channel, ByteSpan body)
{
    std::vector<DvrRecordFileInfo> files;
    for (; body.size() >= kRecordEntrySize; body = body.subspan(kRecordEntrySize))
        files.push_back(ParseRecordEntry(channel, FieldView(body)));
    return files;
}

DvrStateList DvrParseStateList(const DvrPacket& reply)
{
    DvrStateList list{.isFirstKind = reply.Selector() == 0};
    if (reply.U8(9) == 0) {
        const ByteSpan states = reply.Slice(12, kMaxStates);
        list.states.assign(states.begin(), std::find(states.begin(), states.end(), kEndOfStates));
    }
    return list;
}

int ClipRecordFile(DvrRecordFileInfo& file, const SdkDateTime& start, const SdkDateTime& end)
{
    const int64_t whole = ToSeconds(file.end) - ToSeconds(file.start);
    if (ToSeconds(start) > ToSeconds(file.start))
        file.start = start;
    if (ToSeconds(end) < ToSeconds(file.end))
        file.end = end;

    const int64_t part = ToSeconds(file.end) - ToSeconds(file.start);
    if (part == whole)
        return int(file.fileSize);
    if (whole < 0)
        return 0;
    if (part < 0)
        return 1;
    return int(int64_t(double(file.fileSize) * double(part) / double(whole)));
}

} // namespace GX_LIB
