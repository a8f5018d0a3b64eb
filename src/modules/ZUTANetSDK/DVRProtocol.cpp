#include "ZUTANetSDK/DVRProtocol.h"

#include "kxbase/ByteWriter.h"
#include "kxbase/KXResult.h"

#include <algorithm>

namespace {

constexpr size_t kLengthOffset = 4;
constexpr size_t kArgumentOffset = 8;
constexpr size_t kAlarmKindOffset = 12;

// Left at the first argument.
ByteWriter& StartMessage(ByteWriter& out, DVRCommand command, size_t bodyLength = 0)
{
    out.Zeros(kDvrHeaderSize + bodyLength).Seek(0).U8(uint8_t(command));
    return out.Seek(kLengthOffset).U32(uint32_t(bodyLength));
}

std::optional<uint16_t> EntryAlarmCode(int kind)
{
    constexpr struct {
        int first, last, code;
    } kRanges[] = {{159, 160, 0x2110}, {175, 184, 0x2120}, {185, 189, 0x2130}};
    for (const auto& range : kRanges) {
        if (kind >= range.first && kind <= range.last)
            return uint16_t(range.code + kind - range.first);
    }
    return std::nullopt;
}

} // namespace

std::optional<DVRMessage> DVRMessage::Take(ByteReader& in)
{
    ByteReader ahead = in;
    const ByteSpan header = ahead.Bytes(kDvrHeaderSize);
    const ByteSpan body = ahead.Bytes(ByteReader(header).Skip(kLengthOffset).U32());
    if (!ahead.Ok())
        return std::nullopt;
    in = ahead;
    return DVRMessage{header, body};
}

// The custom id travels in whole groups of five characters: four in the header, any more behind the password.
DVRBytes MakeDvrLogin(const std::string& user, const std::string& password, const std::string& customId)
{
    constexpr size_t kGroup = 5;
    constexpr size_t kInHeader = 4 * kGroup;
    constexpr uint8_t kWantsCapabilities = 1;
    constexpr uint8_t kClientKind = 0x50;
    const std::string groups = customId.substr(0, customId.size() / kGroup * kGroup);
    const std::string further = groups.substr(std::min(groups.size(), kInHeader));

    std::string body = user + "&&" + password;
    if (customId.size() > kInHeader)
        body.append(1, '\0').append(further);
    ByteWriter out;
    StartMessage(out, DVRCommand::Login, body.size()).Seek(2).U8(kWantsCapabilities).U8(kClientKind);
    // A fourth group covers the version.
    out.Seek(24).U16(0x0104);
    out.Seek(kArgumentOffset).U8(0xFF).Text(groups.substr(0, kInHeader));
    out.Seek(29).U8(uint8_t(further.size() / kGroup)).U16(0xAAA1);
    return out.Text(body).Take();
}

DVRBytes MakeDvrKeepAlive()
{
    ByteWriter out;
    return StartMessage(out, DVRCommand::KeepAlive).Take();
}

DVRBytes MakeDvrQuery(uint8_t type)
{
    ByteWriter out;
    StartMessage(out, DVRCommand::Query).U8(type);
    switch (type) {
    case 4: out.Seek(12).U8(0xFF); break;
    case 31: out.Seek(20).U8(1); break;
    case 26:
    case 32:
    case 60: out.Seek(2).U8(1); break;
    }
    return out.Take();
}

DVRBytes MakeDvrAlarmSubscriptions()
{
    constexpr std::pair<uint8_t, uint8_t> kKinds[] = {{1, 14}, {159, 160}, {175, 182}};
    constexpr uint8_t kSubscribe = 2;
    ByteWriter all;
    for (const auto& [first, last] : kKinds) {
        for (uint8_t kind = first; kind <= last; ++kind) {
            ByteWriter out;
            all.Bytes(
                StartMessage(out, DVRCommand::SubscribeAlarm).U8(kSubscribe).Seek(kAlarmKindOffset).U8(kind).View());
        }
    }
    return all.Take();
}

DVRBytes MakeDvrBind(uint32_t loginId, int channel)
{
    constexpr uint8_t kMediaLink = 1;
    ByteWriter out;
    return StartMessage(out, DVRCommand::Bind).U32(loginId).U8(kMediaLink).U8(uint8_t(channel + 1)).Take();
}

DVRBytes MakeDvrSmartSubscription()
{
    constexpr uint32_t kSmartItem = 735;
    constexpr uint32_t kItemLength = 64;
    constexpr uint16_t kAllChannels = 0xFFFF;
    ByteWriter out;
    StartMessage(out, DVRCommand::Subscribe, 2 * sizeof(uint32_t) + kItemLength);
    out.Seek(kDvrHeaderSize).U32(kSmartItem).U32(kItemLength).U16(kAllChannels);
    return out.Seek(kDvrHeaderSize + 40).U16(1).Take();
}

namespace {

// The first 16 channels have a flag in the header and a stream type in the short body. The long body lists all.
constexpr int kShortChannels = 16;
constexpr size_t kLongBody = 280;
constexpr size_t kListOffset = 56;
constexpr int kMostAsWords = 32;
constexpr int kMostAsBytes = 64;
constexpr uint32_t kListSize = 256;
constexpr uint8_t kListedOpen = 1;
constexpr uint8_t kListedUnchanged = 2;
constexpr uint8_t kDigitalChannel = 3;

} // namespace

DVRChannelRequest::DVRChannelRequest(int analogCount, int digitalCount)
    : m_analogCount(analogCount), m_count(analogCount + digitalCount),
      m_isExtended(std::max(analogCount, digitalCount) > kShortChannels), m_block(kDvrHeaderSize + kLongBody)
{
    ByteWriter(m_block).U8(uint8_t(DVRCommand::OpenChannel)).Seek(kListOffset - 8).U32(1).U32(kListSize);
}

int DVRChannelRequest::Open(int channel, int streamType, DVRBytes& message)
{
    if (channel < 0 || channel >= m_count)
        return kNotFound;
    if (m_count > kMostAsBytes)
        return kFailed;

    const bool isListOfBytes = m_count > kMostAsWords;
    m_block[1] = isListOfBytes;
    m_block[26] = channel >= m_analogCount ? kDigitalChannel : 0;
    if (channel < kShortChannels) {
        m_block[kArgumentOffset + size_t(channel)] = 1;
        m_block[kDvrHeaderSize + size_t(channel)] = uint8_t(streamType);
    }
    const size_t entrySize = isListOfBytes ? 1 : sizeof(uint32_t);
    const size_t typesOffset = kListOffset + entrySize * (isListOfBytes ? kMostAsBytes : kMostAsWords);
    for (int each = 0; each < m_count; ++each) {
        m_block[kListOffset + entrySize * size_t(each)] = each == channel ? kListedOpen : kListedUnchanged;
        m_block[typesOffset + entrySize * size_t(each)] = uint8_t(streamType);
    }

    // With 16 analog and a few digital channels neither count exceeds 16, yet only the list can name the latter.
    const size_t bodyLength = m_isExtended || channel >= kShortChannels ? kLongBody : kShortChannels;
    ByteWriter(m_block).Seek(kLengthOffset).U32(uint32_t(bodyLength));
    message.assign(m_block.begin(), m_block.begin() + ptrdiff_t(kDvrHeaderSize + bodyLength));
    return kOk;
}

DVRLoginReply DVRLoginReply::Parse(const DVRMessage& message)
{
    // The system's code for each of the device's reasons.
    constexpr int kRefusals[] = {kLoginRefused, -30, kTimeout, -31, -32, -33};
    ByteReader in(message.header);
    const bool hasCapabilities = in.Seek(2).U8() & 1;
    const bool isRefused = in.Seek(kArgumentOffset).U8() != 0;
    const uint8_t reason = in.U8();
    if (isRefused)
        return {.error = reason < std::size(kRefusals) ? kRefusals[reason] : kFailed};
    return {.analogCount = in.U8(),
            .loginId = in.Seek(16).U32(),
            .capabilities = hasCapabilities ? message.body : ByteSpan()};
}

void IDVRCapbility::Read(ByteSpan items, int depth)
{
    constexpr uint32_t kNestedItems = 0x8000001E;
    constexpr uint32_t kDigitalChannels = 100;
    constexpr size_t kDigitalChannelsSize = 24;
    constexpr int kDeepestNesting = 16;
    for (ByteReader in(items); in.Remaining() > 2 * sizeof(uint32_t);) {
        const uint32_t type = in.U32();
        const ByteSpan value = in.Bytes(in.U32());
        if (type == kNestedItems && depth < kDeepestNesting)
            Read(value, depth + 1);
        else if (type == kDigitalChannels && value.size() == kDigitalChannelsSize)
            m_digitalCount = ByteReader(value).U16();
    }
}

std::vector<DVRAlarmRecord> ParseDvrAlarm(const DVRMessage& message)
{
    constexpr int kLastMaskKind = 4;
    constexpr int kSingleBitKind = 6;
    constexpr int kMaskCodes = 0x2100;
    constexpr size_t kEntrySize = 32;

    const int kind = message.header[kAlarmKindOffset];
    const ByteSpan body = message.body;
    std::vector<DVRAlarmRecord> records;
    if (const auto code = EntryAlarmCode(kind)) {
        for (size_t at = 0; at + kEntrySize <= body.size(); at += kEntrySize)
            records.push_back({uint16_t(records.size()), *code, body[at + 2], body[at + 1]});
    } else if ((kind >= 1 && kind <= kLastMaskKind) || kind == kSingleBitKind) {
        for (size_t bit = 0; bit < (kind == kSingleBitKind ? 1 : body.size() * 8); ++bit) {
            const bool isSet = ByteReader(body).Skip(bit / 8).U8() >> bit % 8 & 1;
            records.push_back({uint16_t(bit), uint16_t(kMaskCodes + kind), isSet, 0});
        }
    }
    return records;
}
