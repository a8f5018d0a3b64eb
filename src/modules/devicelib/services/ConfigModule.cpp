#include "devicelib/services/ConfigModule.h"

#include "devicelib/protocol/Records.h"
#include "devicelib/services/DeviceState.h"
#include "devicelib/services/ReplyWaiter.h"

namespace GX_LIB {

namespace {

using Buffer = CDvrConfigModule::Buffer;

constexpr int kNetRecordWaitMs = 1500;
constexpr size_t kFirstItemData = kHeaderSize + kAbilityItemHeadSize;
enum ItemType : uint32_t { kNameItem = 18, kAbilityBitsItem = 271 };

bool IsInfoCode(int code)
{
    return (code >= 0 && code <= 18 && code != 9) || (code >= 25 && code <= 35 && code != 34) || code >= 60;
}

bool CopyReply(const CReplyWaiter& reply, Buffer buffer, int& length)
{
    length = int(reply.Data().size());
    if (reply.Data().size() > buffer.size())
        return false;
    PutBytes(buffer, 0, reply.Data());
    return true;
}

// The whole reply; none when the query fails or the item has more than `capacity` bytes.
std::optional<Bytes> FetchItem(CDvrDevice& device, ItemType type, size_t capacity, int waitMs)
{
    Bytes request(kAbilityItemHeadSize);
    PutNumber(request, 0, 4, type);
    Bytes reply(kFirstItemData + capacity);
    int length = 0;
    if (CDvrConfigModule::QueryItem(device, request, reply, length, waitMs) < 0)
        return std::nullopt;
    reply.resize(length);
    return reply;
}

// The buffers of these commands carry the question.
bool KeepsBuffer(int command)
{
    constexpr int kCommands[] = {111, 165, 168, 178, 216, 259, 2021};
    return std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands);
}

} // namespace

int CDvrConfigModule::QueryInfo(CDvrDevice& device, int code, Buffer buffer, int& length, int waitMs)
{
    constexpr int kCodeAnsweredByPresence = 35;
    if (!IsInfoCode(code))
        return SDK_ERR_PARAMETER;
    CReplyWaiter reply;
    const int result = reply.Ask(device, DvrChannelType::Query, {.subType = kQueryInfo, .key = code}, waitMs);
    if (result < 0 || waitMs == 0)
        return result;
    if (!CopyReply(reply, buffer, length))
        return SDK_ERR_NO_VALUE;
    if (code == kCodeAnsweredByPresence)
        return length != 0 ? SDK_OK : SDK_ERR_FAILED;
    return reply.Value();
}

int CDvrConfigModule::QueryAbility(CDvrDevice& device, int waitMs)
{
    if (device.Info().Number(kItemHasAbilityBlock))
        return SDK_OK;
    CReplyWaiter reply;
    const int result =
        reply.Ask(device, DvrChannelType::Query, {.subType = kQueryInfo, .key = kInfoAbilityBlock}, waitMs);
    return result < 0 ? result : reply.Value();
}

int CDvrConfigModule::GetNetRecord(CDvrDevice& device, Buffer buffer, int& length)
{
    CReplyWaiter reply;
    const int result =
        reply.Ask(device, DvrChannelType::Query, {.subType = kQueryConfig, .key = kConfigNetwork}, kNetRecordWaitMs);
    if (result < 0)
        return result;
    return CopyReply(reply, buffer, length) ? SDK_OK : SDK_ERR_NO_RESULT;
}

int CDvrConfigModule::QueryItem(CDvrDevice& device, ByteSpan request, Buffer buffer, int& length, int waitMs)
{
    if (request.empty())
        return SDK_ERR_PARAMETER;
    length = 0;
    const DvrOpenParam param{.subType = kQueryRaw, .values = QueryValues{.data = {request.begin(), request.end()}}};

    std::lock_guard lock(device.ItemQueryLock());
    CReplyWaiter reply;
    const int result = reply.Ask(device, DvrChannelType::RawQuery, param, std::max(waitMs, 0));
    if (result < 0)
        return result;
    return CopyReply(reply, buffer, length) ? SDK_OK : SDK_ERR_NO_RESULT;
}

int CDvrConfigModule::GetItemString(CDvrDevice& device, Buffer buffer, int waitMs)
{
    if (buffer.empty())
        return SDK_ERR_PARAMETER;
    const Bytes reply = FetchItem(device, kNameItem, buffer.size(), waitMs).value_or(Bytes());
    const std::vector<AbilityItem> items = SplitAbilityItems(DvrPacket(reply).Body());
    if (items.empty() || items.front().type != kNameItem)
        return SDK_ERR_NO_VALUE;
    std::fill(buffer.begin(), buffer.end(), 0);
    PutBytes(buffer.first(buffer.size() - 1), 0, items.front().data);
    return SDK_OK;
}

int CDvrConfigModule::GetItem271(CDvrDevice& device, std::span<uint8_t, 32> record, int waitMs)
{
    std::fill(record.begin(), record.end(), 0);
    const std::optional<Bytes> reply = FetchItem(device, kAbilityBitsItem, record.size(), waitMs);
    if (!reply)
        return SDK_ERR_NO_VALUE;
    for (const AbilityItem& item : SplitAbilityItems(DvrPacket(*reply).Body()))
        if (item.type == kAbilityBitsItem)
            PutBytes(record, 0, item.data);
    return SDK_OK;
}

int CDvrConfigModule::QueryAlarmState(CDvrDevice& device, Buffer pairs, int& length, int waitMs)
{
    constexpr size_t kPairs = 32;
    constexpr size_t kPairSize = 4;
    const auto copyStates = [](const void* list, int) { return static_cast<const DvrStateList*>(list)->states; };
    CReplyWaiter reply;
    const int result = reply.Ask(device, DvrChannelType::Query, {.subType = kQueryAlarmStates}, waitMs, copyStates);
    if (result < 0 || waitMs == 0)
        return result;

    for (size_t i = 0; i < std::min(kPairs, pairs.size() / kPairSize); ++i) {
        PutNumber(pairs, i * kPairSize, 2, int64_t(i));
        PutNumber(pairs, i * kPairSize + 2, 2, FieldView(reply.Data()).U8(i) == 1);
    }
    length = int(reply.Data().size());
    return 1;
}

int CDvrConfigModule::QueryRecords(CDvrDevice& device, int channel, const QueryValues& search,
                                   std::span<DvrRecordFileInfo> files, int& count, int waitMs)
{
    constexpr int kPictureRecords = 9;
    count = 0;
    const int subType = channel < device.Info().ChannelCount() ? kQueryRecords : kQueryRecordsWithExtra;
    std::lock_guard lock(device.ItemQueryLock());
    DvrSearchLine& line = device.SearchLine();
    LetOwedAnswerPass(line, waitMs);

    const auto answer = std::make_shared<CSearchAnswer>();
    DvrOpenParam param{.channel = channel, .subType = subType, .values = search};
    param.callback = [answer](CDvrChannel&, const void* data, int length, int) {
        answer->Take({static_cast<const DvrRecordFileInfo*>(data), size_t(length) / sizeof(DvrRecordFileInfo)});
        return 1;
    };
    const KXPtr<CDvrChannel> asked = device.OpenChannel(DvrChannelType::Query, param);
    if (!asked)
        return SDK_ERR_OPEN_CHANNEL;
    if (!answer->Wait(waitMs)) {
        answer->Abandon();
        line.owedChannel = asked;
        line.owedAnswer = answer;
        return SDK_ERR_TIMEOUT;
    }
    asked->Close();

    const std::vector<DvrRecordFileInfo> found = answer->Files();
    files = files.first(std::min(files.size(), found.size()));
    std::copy_n(found.begin(), files.size(), files.begin());
    for (DvrRecordFileInfo& file : files)
        file.trailingPosition = search.kind == kPictureRecords ? kSdkDataPicture : kSdkDataFrame;
    count = int(files.size());
    return SDK_OK;
}

// An answer that never comes is waited for once.
void CDvrConfigModule::LetOwedAnswerPass(DvrSearchLine& line, int waitMs)
{
    if (!line.owedChannel)
        return;
    line.owedAnswer->Wait(waitMs);
    line.owedChannel->Close();
    line.owedChannel.Reset();
    line.owedAnswer.reset();
}

int CDvrConfigModule::GetDevConfig(CDvrDevice& device, int command, Buffer buffer, int& length, int waitMs) const
{
    constexpr size_t kRecordSize = 32;
    length = 0;
    if (!KeepsBuffer(command))
        std::fill(buffer.begin(), buffer.end(), 0);
    if (command != kSdkConfigAbilityBits)
        return SDK_ERR_FAILED;
    if (buffer.size() < kRecordSize)
        return SDK_ERR_PARAMETER;

    const int result = GetItem271(device, buffer.first<kRecordSize>(), waitMs < 0 ? m_defaultWaitMs.load() : waitMs);
    if (result >= 0)
        length = kRecordSize;
    return result;
}

int CDvrConfigModule::QueryDevState(CDvrDevice& device, int command, Buffer buffer, int& length, int waitMs)
{
    length = 0;
    return CDeviceStateQuery(device, buffer, length, waitMs).Answer(command);
}

} // namespace GX_LIB
