#include "devicelib/channels/ReplyChannels.h"

#include "devicelib/device/Device.h"
#include "devicelib/protocol/Records.h"

namespace GX_LIB {

namespace {

std::optional<int> VerdictOf(int subType, const DvrPacket& packet)
{
    if (subType == 0 || subType == 1)
        return packet.U8(9) == 0;
    if ((subType >= 2 && subType <= 16) || subType == 32)
        return packet.Selector();
    if (subType == 17 || subType == 18)
        return 0;
    if (subType == kSetNameServiceReply || subType == kSetKeyFrame)
        return packet.Selector() == 0;
    return std::nullopt;
}

} // namespace

int CDvrConfigChannel::OnData(const DvrPacket& packet)
{
    AddCount(packet.Size());
    if (Param().subType == kSetRaw)
        return Call(packet.All());
    const std::optional<int> verdict = VerdictOf(Param().subType, packet);
    return verdict ? Call(nullptr, *verdict) : kNoCallback;
}

int CDvrConfigChannel::SetOption(int option, const void*, int)
{
    if (option == kOptionDropCallback)
        DropCallback();
    return 0;
}

int CDvrSearchChannel::OnData(const DvrPacket& packet)
{
    return CountUnlessRefused(packet, HasCallback() ? Answer(packet) : kNoCallback);
}

int CDvrSearchChannel::Answer(const DvrPacket& packet)
{
    const ByteSpan body = packet.Body();
    switch (Param().subType) {
    case kQueryRecords:
    case kQueryRecordsWithExtra: return AnswerRecords(packet);
    case kQueryList: return AnswerListPart(packet);
    case kQueryNames: return Call(body, packet.Selector());
    case kQueryFirstStates:
    case kQueryAlarmStates: return AnswerStates(packet);
    case kQueryConfig: return Call(body, Param().key == 13 || Param().key == 14 ? packet.U8(20) : 0);
    case kQueryWorkState: return Call(body);
    case kQueryTime:
    case kQueryChannel:
    case kQueryRaw: return Call(packet.All());
    case kQueryStatus0:
    case kQueryStatus1: return Call(body, int(packet.U32(10)));
    case kQueryInfo: return AnswerInfo(packet);
    case kQueryState:
        return packet.GetCommand() == Command::Alarm && packet.Selector() == 1 ? Call(body, packet.U8(16))
                                                                               : Call(packet.All());
    case kQueryStatus2: return packet.GetCommand() == Command::StatusReply ? Call(body) : kNoCallback;
    case kQueryOutputs: return packet.Selector() == 5 ? AnswerOutputs(packet) : kNoCallback;
    default: return kNoCallback;
    }
}

int CDvrSearchChannel::AnswerRecords(const DvrPacket& packet)
{
    const std::vector<DvrRecordFileInfo> files = DvrParseRecordList(Param().channel, packet.Body());
    return Call(files.empty() ? nullptr : files.data(), int(files.size() * sizeof(DvrRecordFileInfo)));
}

int CDvrSearchChannel::AnswerListPart(const DvrPacket& packet)
{
    constexpr size_t kLongestUnprompted = 2048;
    const uint32_t total = packet.U32(8);
    m_listBytes += uint32_t(packet.Body().size());
    const int answer = Call(packet.Body(), m_listBytes == total ? kLastPart : int(total));
    if (packet.Body().size() > kLongestUnprompted)
        DvrSendRequest(Device(), BuildListContinuation());
    return answer;
}

int CDvrSearchChannel::AnswerStates(const DvrPacket& packet)
{
    const DvrStateList list = DvrParseStateList(packet);
    return Call(&list, sizeof(list));
}

int CDvrSearchChannel::AnswerInfo(const DvrPacket& packet)
{
    const int code = Param().key;
    const ByteSpan body = packet.Body();
    if (code == kInfoCounts && body.size() > 5)
        Device().Info().SetCounts(body[4], body[5]);
    Device().Info().Apply(ReadQueriedAbilities(code, packet));

    const bool hasValue = code == 14 || code == 15 || code == 17 || code == 25;
    return Call(body, hasValue ? packet.U8(16) : 0);
}

int CDvrSearchChannel::AnswerOutputs(const DvrPacket& packet)
{
    std::array<uint8_t, 33> record{uint8_t(Device().Info().Record().countB)};
    PutBytes(record, 1, packet.Slice(12, 16));
    return Call(record, 1);
}

int CDvrSearchChannel_DDNS::OnData(const DvrPacket& packet)
{
    const bool isAnswer = Param().subType == kQueryDdnsName && packet.U8(12) == 0;
    return CountUnlessRefused(packet, isAnswer ? Call(packet.Body()) : kNoCallback);
}

} // namespace GX_LIB
