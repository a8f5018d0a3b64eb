#include "devicelib/protocol/QueryRequests.h"

namespace GX_LIB {

namespace {

// Configuration codes that go by another number on the wire.
struct CodeAlias {
    int code;
    int deviceCode;
    int subCode; // in byte 24, for the codes that share kSharedDeviceCode
};
constexpr int kSharedDeviceCode = 124;
constexpr CodeAlias kCodeAliases[] = {
    {22, kSharedDeviceCode, 13}, {43, kSharedDeviceCode, 14}, {23, 233, 0}, {24, 141, 0}, {25, 241, 0}, {26, 145, 0},
};
constexpr int kTwoPartArgumentCode = 125;

Bytes Selecting(Command command, int selector)
{
    return DvrPacketHeader(command).Selector(selector).Build();
}

DvrPacketHeader ConfigHeader(Command command, int code, int argument)
{
    DvrPacketHeader header(command);
    header.Copy(8, AsBytes("config")).U8(16, code);
    for (const CodeAlias& alias : kCodeAliases)
        if (alias.code == code)
            header.U8(16, alias.deviceCode).U8(24, alias.subCode);

    switch (code) {
    case 34:
    case 190: return header.U8(17, argument);
    case 30: return header.U8(18, argument);
    case 14: return header.U8(19, argument);
    case 39:
    case 134: return header.U8(24, argument);
    case kTwoPartArgumentCode: return header.U8(24, argument >> 16);
    default: return header;
    }
}

Bytes ConfigQuery(int code, int argument)
{
    if (code == kConfigSpecial)
        return DvrPacketHeader(Command::SpecialConfigQuery).U8(9, argument).Build();
    DvrPacketHeader header =
        ConfigHeader(code == kConfigNames ? Command::NamesQuery : Command::ConfigQuery, code, argument);
    return header.U8(1, code == 5 ? argument : 0).Build();
}

Bytes ConfigSet(int code, const ConfigValues& values)
{
    DvrPacketHeader header =
        ConfigHeader(code == kConfigNames ? Command::NamesSet : Command::ConfigSet, code, values.argument);
    header.U8(20, code == 13 ? values.argument : 0).U8(25, code == kTwoPartArgumentCode ? values.argument : 0);
    return header.Build(values.data);
}

void PutDateTime(std::span<uint8_t> target, const SdkDateTime& time)
{
    PutNumber(target, 0, 2, time.year);
    PutBytes(
        target, 2,
        Bytes{uint8_t(time.month), uint8_t(time.day), uint8_t(time.hour), uint8_t(time.minute), uint8_t(time.second)});
}

Bytes RecordSearch(int channel, const QueryValues& values)
{
    std::array<uint8_t, 7> start{}, end{};
    PutDateTime(start, values.start);
    PutDateTime(end, values.end);
    const bool isMarked = values.kind == 9;
    DvrPacketHeader header(Command::RecordSearch);
    return header.Channel(channel).Copy(9, start).U8(16, isMarked ? 6 : values.kind).U8(25, isMarked).Build(end);
}

Bytes ListQuery(int mode, int page)
{
    constexpr int kNoPage = -1;
    DvrPacketHeader header(Command::ListQuery);
    if (page != kNoPage && (mode == 0 || mode == 1))
        header.U8(9, page == 0).U8(16, page).U8(17, mode);
    return header.Build();
}

DvrRequest NamesQuery(int argument)
{
    DvrRequest request;
    if (argument == 0)
        request.packets = {Selecting(Command::NamesQuery, 0), Selecting(Command::NamesQuery, 1)};
    return request;
}

Bytes InfoQuery(int code)
{
    const bool wantsItems = code == 26 || code == 32 || code == 60;
    DvrPacketHeader header(Command::InfoQuery);
    return header.Selector(code).U8(2, wantsItems).U8(12, code == 4 ? 0xFF : 0).U8(20, code == 31).Build();
}

DvrRequest StateQuery(const QueryValues& values)
{
    switch (values.kind) {
    case 0:
    case 2: return Selecting(Command::KeepAlive, 0);
    case 1: return DvrPacketHeader(Command::Subscribe).Selector(1).U8(12, 4).Build();
    case 3: return Selecting(Command::KeepAlive, 11);
    case 4: {
        // Devices expect four bytes that the header does not announce.
        Bytes packet = Selecting(Command::KeepAlive, 12);
        packet.resize(36);
        packet[33] = 0xFF;
        return packet;
    }
    case 5: return Selecting(Command::Users, 11);
    case 6: return DvrPacketHeader(Command::KeepAlive).Selector(4).U8(12, values.argument).Build();
    default: return {};
    }
}

// Always as long as with the longest name, whatever the header announces.
Bytes DdnsNameQuery(ByteSpan name)
{
    constexpr size_t kLongestName = 64;
    Bytes packet = DvrPacketHeader(Command::NameService).U16(8, 50).Build(FieldView(name).Slice(0, kLongestName));
    packet.resize(kHeaderSize + kLongestName);
    return packet;
}

Bytes TimeSet(const SdkDateTime& time, int dayByte)
{
    DvrPacketHeader header(Command::Time);
    header.Selector(1).U8(16, time.year % 100).U8(17, time.month).U8(18, time.day);
    return header.U8(19, time.hour).U8(20, time.minute).U8(21, time.second).U8(22, dayByte).Build();
}

DvrRequest ItemPackets(const ConfigValues& values)
{
    constexpr int kItems = 6;
    constexpr int kTextPerItem = 20;
    DvrRequest request;
    if (values.itemSize != kItems * kTextPerItem)
        return request;

    const bool hasText = FieldView(values.data).U8(0) != 0;
    for (int i = 0; i < kItems; ++i) {
        DvrPacketHeader header(Command::Text);
        header.Selector(1).U8(12, i).U32(16, values.argument);
        Bytes body(hasText ? kTextPerItem : 0);
        PutBytes(body, 0, FieldView(values.data).Slice(i * kTextPerItem));
        if (hasText)
            header.U8(20, values.flag).U8(24, FieldView(values.items).U8(4 * i));
        request.packets.push_back(header.Build(body));
    }
    return request;
}

} // namespace

DvrRequest BuildQuery(int subType, int channel, int key, const QueryValues& values)
{
    switch (subType) {
    case kQueryRecords:
    case kQueryRecordsWithExtra: return RecordSearch(channel, values);
    case kQueryList: return ListQuery(key, values.argument);
    case kQueryNames: return NamesQuery(values.argument);
    case kQueryFirstStates: return Selecting(Command::IoState, 0);
    case kQueryAlarmStates: return Selecting(Command::IoState, 1);
    case kQueryThirdStates: return Selecting(Command::IoState, 4);
    case kQueryOutputs: return Selecting(Command::IoState, 5);
    case kQueryConfig: return ConfigQuery(key, values.argument);
    case kQueryWorkState: return Selecting(Command::KeepAlive, 1);
    case kQueryTime: return Selecting(Command::Time, 0);
    case kQueryStatus0: return Selecting(Command::StatusQuery, 0);
    case kQueryStatus1: return Selecting(Command::StatusQuery, 1);
    case kQueryStatus2: return DvrPacketHeader(Command::StatusQuery).Selector(2).U8(9, values.argument).Build();
    case kQueryInfo: return InfoQuery(key);
    case kQueryChannel: return DvrPacketHeader(Command::ChannelQuery).Selector(values.kind).U8(9, channel).Build();
    case kQueryState: return StateQuery(values);
    case kQueryDdnsName: return DdnsNameQuery(values.data);
    case kQueryRaw: return DvrPacketHeader(Command(key)).Build(values.data);
    default: return {};
    }
}

Bytes BuildListContinuation()
{
    return DvrPacketHeader(Command::ListQuery).Build();
}

DvrRequest BuildOutputSwitch(int kind, int position, int state)
{
    constexpr int kLastPosition = 16;
    constexpr uint8_t kUnchanged = 2;
    if (position < 0 || position > kLastPosition)
        return {};

    Command command = Command::Raw;
    if (kind == kOutputAlarm)
        command = Command::AlarmOutput;
    else if (kind == kOutputOther || kind == kOutputSpecial)
        command = Command::OtherOutput;
    DvrPacketHeader header(command);
    header.Selector(kind == kOutputSpecial ? 0x65 : 0).Copy(12, Bytes(20, kUnchanged));
    return header.U8(12 + position, state).Build();
}

DvrRequest BuildConfigRequest(int subType, int channel, int key, const ConfigValues& values)
{
    const FieldView data(values.data);
    switch (subType) {
    case kSetOutput: return BuildOutputSwitch(values.outputKind, values.position, values.argument);
    case kSetConfig: return ConfigSet(key, values);
    case kSetSelection: return DvrPacketHeader(Command::Selection).Copy(8, data.Slice(0, 16)).Build();
    case kSetTime: return TimeSet(values.time, values.argument);
    case kSetIoBlock: return DvrPacketHeader(Command::IoState).Selector(3).Copy(12, data.Slice(0, 16)).Build();
    case kSetNameService: return DvrPacketHeader(Command::NameService).U16(8, values.argument).Build();
    case kSetItems: return ItemPackets(values);
    case kSetKeyFrame: return DvrPacketHeader(Command::KeyFrame).Selector(channel).U8(9, key).Build();
    case kSetRaw: return DvrPacketHeader(Command(key)).Build(values.data);
    default: return {};
    }
}

int ConfigCodeOfReply(const DvrPacket& reply)
{
    constexpr int kFirstSharedCode = 601;
    const int deviceCode = reply.U8(16);
    const bool isShared = deviceCode == kSharedDeviceCode;
    for (const CodeAlias& alias : kCodeAliases)
        if (alias.deviceCode == deviceCode && (!isShared || alias.subCode == reply.U8(24)))
            return alias.code;
    return isShared ? kFirstSharedCode + int8_t(reply.U8(24)) : deviceCode;
}

} // namespace GX_LIB
