#include "simdevice/protocol/Identity.h"

#include "simdevice/media/Frames.h"
#include "simdevice/protocol/Packets.h"

#include <arpa/inet.h>

namespace sim {
namespace {

enum ItemType : uint32_t {
    kCountsItem = 11,
    kSerialItem = 17,
    kNameItem = 18,
    kExtraChannelsItem = 100,
    kFeaturesItem = 271,
    kNestedItems = 0x8000001E,
};

enum InformationCode : uint8_t { kCounts = 1, kDisks = 2, kSerial = 7, kTalkFormats = 10, kAbilities = 26 };

constexpr uint8_t kHasItems = 1; // in header byte 2
constexpr uint8_t kAlarmInputs = 4;
constexpr uint8_t kAlarmOutputs = 2;
constexpr uint8_t kDiskCount = 1;

Bytes Field(size_t size, std::string_view text)
{
    Bytes field(size);
    PutText(field, 0, text.substr(0, size - 1));
    return field;
}

Bytes Counts(size_t size)
{
    Bytes counts(size);
    counts[4] = kAlarmInputs;
    counts[5] = kAlarmOutputs;
    counts[6] = kDiskCount;
    return counts;
}

Bytes ExtraChannels(const Options& options)
{
    Bytes record(24);
    Put16(record, 0, options.extraChannels);
    return Item(kExtraChannelsItem, record);
}

Bytes ExtendedItems(const Options& options)
{
    constexpr uint8_t kAcknowledgesBind = 0x08;
    Bytes counts = Counts(16);
    counts[14] = options.acknowledgesServiceBind ? kAcknowledgesBind : 0;

    Bytes items = Item(kCountsItem, counts);
    Append(items, Item(kSerialItem, Field(48, options.serial)));
    Append(items, Item(kNameItem, Field(64, options.name)));
    Append(items, Item(kNestedItems, ExtraChannels(options)));
    return items;
}

Bytes Disks()
{
    constexpr size_t kHead = 144, kEntry = 48;
    Bytes disks(kHead + kEntry * kDiskCount);
    Put32(disks, 0, kDiskCount);
    return disks;
}

Bytes TalkFormats()
{
    constexpr size_t kHead = 32, kEntry = 72, kALaw = 2, kBits = 16;
    Bytes formats(kHead + kEntry);
    formats[0] = 1;
    Put16(formats, kHead, kALaw);
    Put16(formats, kHead + 2, kBits);
    Put32(formats, kHead + 4, kAudioRate);
    return formats;
}

Bytes Abilities(const Options& options)
{
    if (!options.extendedAbilities)
        return ToBytes("FTP::Record,Snap&&NTP::AdjustSysTime");
    Bytes items = ExtraChannels(options);
    Append(items, options.abilityItems);
    return items;
}

Bytes Information(const Options& options, uint8_t code)
{
    if (const auto given = options.information.find(code); given != options.information.end())
        return given->second;
    switch (code) {
    case kCounts: return Counts(32);
    case kDisks: return Disks();
    case kSerial: return Field(32, options.serial);
    case kTalkFormats: return TalkFormats();
    case kAbilities: return Abilities(options);
    default: return {};
    }
}

} // namespace

Bytes ProbeAnswer(const Options& options)
{
    if (options.protocol == Protocol::V10)
        return Packet(kUnknownCommand);
    return Packet(kProbe, {{9, options.protocol == Protocol::V20}, {10, options.secureMode}});
}

Bytes LoginAnswer(const State& state, uint32_t loginId)
{
    const Options& options = state.options;
    Bytes items = options.extendedAbilities ? ExtendedItems(options) : Bytes();
    Append(items, options.loginItems);
    const int form = options.extendedAbilities ? kHasItems : 0;
    Bytes answer =
        Packet(kLoginReply, {{1, 1}, {2, form}, {10, state.OrdinaryChannels()}, {12, options.typeCode}}, items);
    Put32(answer, 16, loginId);
    return answer;
}

Bytes InformationAnswer(const State& state, const Request& query)
{
    const uint8_t code = query[8];
    const int form = state.options.extendedAbilities ? query[2] & kHasItems : 0;
    return Packet(kInformationReply, {{2, form}, {8, code}}, Information(state.options, code));
}

Bytes NetworkRecord(const Options& options)
{
    Bytes record(108);
    inet_pton(AF_INET, "127.0.0.1", &record[24]);
    Put16(record, 72, options.udpPort);
    inet_pton(AF_INET, options.multicastGroup.c_str(), &record[76]);
    Put16(record, 80, options.multicastPort);
    return record;
}

Bytes Announcement(const Options& options)
{
    constexpr size_t kSize = 196, kSerialOffset = 8 + 156;
    constexpr int kRegister = 7;
    Bytes body(kSize);
    PutText(body, kSerialOffset, options.serial);
    return Packet(kRegistration, {{8, kRegister}}, body);
}

std::optional<Bytes> ItemAnswer(const Options& options, const Request& query)
{
    constexpr size_t kQuerySize = 8;
    if (query.Body().size() != kQuerySize)
        return std::nullopt;

    std::map<uint32_t, Bytes> items = options.items;
    items.emplace(kNameItem, Field(48, options.name));
    items.emplace(kFeaturesItem, Bytes(32));
    const auto item = items.find(Get32(query.Body(), 0));
    if (item == items.end())
        return std::nullopt;
    return Packet(kRawQuery, {}, Item(item->first, item->second));
}

} // namespace sim
