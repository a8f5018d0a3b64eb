#include "devicelib/services/AfterLogin.h"

#include "devicelib/services/ConfigModule.h"

#include <cstdio>

namespace GX_LIB {

namespace {

constexpr int kAbilityWaitMs = 1000;
constexpr int kQueryWaitMs = 500;

// The least that a device is given, and otherwise what is left of the login's time.
int WaitUntil(uint64_t deadlineMs, int leastMs)
{
    const uint64_t now = os::TickMs();
    return std::max(leastMs, deadlineMs > now ? int(deadlineMs - now) : 0);
}

// None when the device has not answered in time; empty when it has answered that it has no such value.
std::optional<Bytes> Query(CDvrDevice& device, DvrInfoCode code, size_t capacity, uint64_t deadlineMs)
{
    Bytes reply(capacity);
    int length = 0;
    const int result = CDvrConfigModule::QueryInfo(device, code, reply, length, WaitUntil(deadlineMs, kQueryWaitMs));
    if (result == SDK_ERR_TIMEOUT)
        return std::nullopt;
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

bool FillFromQueries(CDvrDevice& device, SdkDeviceInfo& out, uint64_t deadlineMs)
{
    constexpr size_t kLongestSerial = 31;
    const std::optional<Bytes> reply = Query(device, kInfoCounts, 32, deadlineMs);
    const std::optional<Bytes> serial = reply ? Query(device, kInfoSerial, 32, deadlineMs) : std::nullopt;
    const std::optional<Bytes> disks = serial ? Query(device, kInfoDisks, 1680, deadlineMs) : std::nullopt;
    if (!disks)
        return false;

    const FieldView counts(*reply);
    if (reply->empty()) {
        out.countA = out.countB = uint8_t(device.Info().Record().countA);
    } else {
        out.countA = counts.U8(4);
        out.countB = counts.U8(5);
        device.Info().SetNumber(kItemFeatureByte, counts.U8(30));
        device.Info().SetNumber(kItemCountA, counts.U8(4));
    }
    FieldView(*serial).Text().copy(out.serial, kLongestSerial);
    out.countC = ListedCount(*disks);
    return true;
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

std::optional<SdkDeviceInfo> GatherDeviceInfo(CDvrDevice& device, uint64_t deadlineMs)
{
    SdkDeviceInfo out{.deviceType = uint8_t(device.Info().Type()),
                      .channelCount = uint8_t(device.Info().ChannelCount()),
                      .protocolVersion = uint8_t(device.Setup().protocolVersion)};
    if (device.Info().Number(kItemHasExtendedLogin)) {
        FillFromAbilities(device, out);
        // Nothing depends on it, so a device that does not answer at once is not waited for.
        CDvrConfigModule::QueryAbility(device, kAbilityWaitMs);
    } else if (!FillFromQueries(device, out, deadlineMs)) {
        return std::nullopt;
    }
    return out;
}

} // namespace GX_LIB
