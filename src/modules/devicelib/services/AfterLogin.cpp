#include "devicelib/services/AfterLogin.h"

#include "devicelib/services/ConfigModule.h"

#include <cstdio>

namespace GX_LIB {

namespace {

constexpr int kAbilityWaitMs = 1000;
constexpr int kQueryWaitMs = 500;

// Empty when the query fails.
Bytes Query(CDvrDevice& device, DvrInfoCode code, size_t capacity)
{
    Bytes reply(capacity);
    int length = 0;
    const int result = CDvrConfigModule::QueryInfo(device, code, reply, length, kQueryWaitMs);
    reply.resize(result < 0 ? 0 : length);
    return reply;
}

void FillFromAbilities(CDvrDevice& device, SdkDeviceInfo& out)
{
    CDvrInfoStore& info = device.Info();
    std::array<uint8_t, 16> counts{};
    info.Get(kItemCounts, counts);
    info.SetNumber(kItemFeatureByte, counts[7]);
    info.SetNumber(kItemCountA, counts[4]);
    out.countA = counts[4];
    out.countB = uint8_t(info.Number(kItemCountB));
    out.countC = uint8_t(info.Number(kItemCountC));
    device.GetInfo(kItemSerial, out.serial, sizeof(out.serial));
}

// A count, one of two kinds of head, and a record for each.
uint8_t ListedCount(ByteSpan reply)
{
    constexpr uint32_t kMostRecords = 32;
    constexpr size_t kRecordSize = 48;
    const uint32_t count = FieldView(reply).U32(0);
    const size_t head = reply.size() - count * kRecordSize;
    return count <= kMostRecords && (head == 144 || head == 288) ? uint8_t(count) : 0;
}

void FillFromQueries(CDvrDevice& device, SdkDeviceInfo& out)
{
    constexpr size_t kLongestSerial = 31;
    const Bytes reply = Query(device, kInfoCounts, 32);
    const FieldView counts(reply);
    if (reply.empty()) {
        out.countA = out.countB = uint8_t(device.Info().Record().countA);
    } else {
        out.countA = counts.U8(4);
        out.countB = counts.U8(5);
        device.Info().SetNumber(kItemFeatureByte, counts.U8(30));
        device.Info().SetNumber(kItemCountA, counts.U8(4));
    }
    FieldView(Query(device, kInfoSerial, 32)).Text().copy(out.serial, kLongestSerial);
    out.countC = ListedCount(Query(device, kInfoDisks, 1680));
}

} // namespace

bool OpenReceiversFromNetRecord(CDvrDevice& device, bool isMulticast)
{
    std::array<uint8_t, CDvrConfigModule::kNetRecordSize> bytes{};
    int length = 0;
    if (CDvrConfigModule::GetNetRecord(device, bytes, length) < 0 || size_t(length) != bytes.size())
        return false;

    const FieldView fields(bytes);
    const ByteSpan host = fields.Slice(isMulticast ? 76 : 24, 4);
    DvrAddressRecord record{.port = fields.U16(isMulticast ? 80 : 72)};
    std::snprintf(record.address, sizeof(record.address), "%d.%d.%d.%d", host[0], host[1], host[2], host[3]);
    return device.SetInfo(isMulticast ? kItemMulticastAddress : kItemUdpAddress, &record, sizeof(record)) >= 0;
}

SdkDeviceInfo GatherDeviceInfo(CDvrDevice& device)
{
    SdkDeviceInfo out{.deviceType = uint8_t(device.Info().Type()),
                      .channelCount = uint8_t(device.Info().ChannelCount()),
                      .protocolVersion = uint8_t(device.Setup().protocolVersion)};
    if (device.Info().Number(kItemHasExtendedLogin)) {
        FillFromAbilities(device, out);
        CDvrConfigModule::QueryAbility(device, kAbilityWaitMs);
    } else {
        FillFromQueries(device, out);
    }
    return out;
}

} // namespace GX_LIB
