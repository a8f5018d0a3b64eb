#include "devicelib/protocol/AbilityItems.h"

#include <algorithm>
#include <map>
#include <optional>

namespace GX_LIB {

namespace {

enum AbilityType : uint32_t {
    kTypeDeviceType = 1,
    kTypeCounts = 11,
    kTypeSerial = 17,
    kTypeDeviceName = 18,
    kType39 = 39,
    kTypeNestedValue = 45,
    kTypeSmallEntry = 46,
    kType103 = 103,
    kType104 = 104,
    kType118 = 118,
    kType144 = 144,
    kTypeLargeEntry = 279,
    kTypeLongText = 3000,
    kTypeShortText = 3001,
    kTypeLoginGroup = 0x8000001E,
    kTypeBlockGroup = 0x8000006D,
};

constexpr size_t kAnyLength = 0;
constexpr int kNoItem = -1;

struct Rule {
    uint32_t type;
    size_t length;
    int presenceItem;
    int dataItem;
};

// In the order in which a login sets them.
constexpr Rule kLoginGroupRules[] = {
    {100, 24, kItemHasExtraChannels, kItemExtraChannels}, {107, 20, kItemHasAbility107, kItemAbility107},
    {101, 24, kItemHasAbility101, kItemAbility101},       {103, 4, kItemHasAbility103, kItemAbility103},
    {102, 8, kItemHasAbility102, kItemAbility102},        {108, 20, kItemHasAbility108, kItemAbility108},
};

// The ability block knows these beside the ones above.
constexpr Rule kBlockRules[] = {
    {104, kAnyLength, kNoItem, kItemAbility104},    {111, 128, kItemHasAbility111, kItemAbility111},
    {113, 16, kItemHasAbility113, kItemAbility113}, {114, 156, kItemHasAbility114, kItemAbility114},
    {115, 12, kItemHasAbility115, kItemAbility115}, {116, 16, kItemHasAbility116, kItemAbility116},
    {117, 52, kItemHasAbility117, kItemAbility117}, {118, 32, kItemHasAbility118, kItemAbility118},
    {119, 64, kItemHasAbility119, kItemAbility119}, {119, 72, kItemHasAbility119, kItemAbility119},
    {120, 20, kItemHasAbility120, kItemAbility120}, {121, 16, kItemHasAbility121, kItemAbility121},
    {123, 16, kItemHasAbility123, kItemAbility123}, {124, kAnyLength, kItemHasAbility124, kItemAbility124},
    {143, 32, kNoItem, kItemChannelDivision},       {144, 88, kItemHasAbility108, kItemAbility108},
};

bool Fits(const Rule& rule, const AbilityItem& item)
{
    return rule.type == item.type && (rule.length == kAnyLength || rule.length == item.data.size());
}

bool IsListed(std::span<const Rule> rules, uint32_t type)
{
    return std::any_of(rules.begin(), rules.end(), [type](const Rule& rule) { return rule.type == type; });
}

bool HasItemFlag(const DvrPacket& packet)
{
    return packet.U8(2) & 1;
}

class UpdateList {
public:
    void Set(int item, ByteSpan data) { m_updates.push_back({item, {data.begin(), data.end()}}); }
    void Flag(int item) { m_updates.push_back({item, {1}}); }

    void SetPresent(int presenceItem, int dataItem, ByteSpan data)
    {
        if (presenceItem != kNoItem)
            Flag(presenceItem);
        Set(dataItem, data);
    }

    void Apply(std::span<const Rule> rules, const AbilityItem& item)
    {
        for (const Rule& rule : rules)
            if (Fits(rule, item))
                SetPresent(rule.presenceItem, rule.dataItem, item.data);
    }

    // An item that we do not know is kept under its own number.
    void SetUnlisted(const AbilityItem& item)
    {
        const int number = int(item.type);
        const bool steers =
            number == kItemFlags || number == kItemLoginId || (number >= kItemTick && number <= kItemMulticastAddress);
        if (!steers)
            Set(number, item.data);
    }

    InfoUpdates Take() { return std::move(m_updates); }

private:
    InfoUpdates m_updates;
};

void ReadSimpleLogin(ByteSpan body, UpdateList& updates)
{
    ByteSpan deviceType;
    for (const AbilityItem& item : SplitAbilityItems(body)) {
        if (item.type == kTypeDeviceType && item.data.size() == 4)
            deviceType = item.data;
        else
            updates.SetUnlisted(item);
    }
    if (!deviceType.empty())
        updates.SetPresent(kItemHasDeviceType, kItemDeviceType, deviceType);
}

// The listed items of an extended login answer are gathered first and then set in a fixed order.
class ExtendedLogin {
public:
    explicit ExtendedLogin(UpdateList& updates) : m_updates(updates) {}

    void Read(ByteSpan body)
    {
        for (const AbilityItem& item : SplitAbilityItems(body))
            Gather(item);
        SetGathered();
        SetTexts();
    }

private:
    void Gather(const AbilityItem& item)
    {
        const size_t size = item.data.size();
        switch (item.type) {
        case kTypeDeviceType: return KeepIf(size == 4, item);
        case kTypeCounts: return KeepIf(size == 16, item);
        case kTypeSerial: return KeepIf(size == 48, item);
        case kTypeDeviceName: return KeepIf(size <= 64, item);
        case kType39: return KeepIf(size == 32, item);
        case kTypeLongText:
        case kTypeShortText: return KeepIf(true, item);
        case kTypeLoginGroup: return GatherGroup(item.data);
        default: return m_updates.SetUnlisted(item);
        }
    }

    void GatherGroup(ByteSpan group)
    {
        for (const AbilityItem& item : SplitAbilityItems(group)) {
            if (!IsListed(kLoginGroupRules, item.type) && item.type != kType144)
                m_updates.SetUnlisted(item);
            for (const Rule& rule : kLoginGroupRules)
                KeepIf(Fits(rule, item), item);
        }
    }

    void KeepIf(bool fits, const AbilityItem& item)
    {
        if (fits)
            m_found[item.type] = item.data;
    }

    // A record that did not come is set with no bytes, which zeroes it.
    void SetGathered()
    {
        m_updates.Set(kItemCounts, m_found[kTypeCounts]);
        m_updates.Set(kItemSerial, m_found[kTypeSerial]);
        m_updates.Flag(kItemHasExtendedLogin);
        for (const Rule& rule : kLoginGroupRules)
            m_updates.Apply({&rule, 1}, {rule.type, m_found[rule.type]});
        m_updates.Set(kItemAbility39, m_found[kType39]);
        m_updates.Set(kItemDeviceName, m_found[kTypeDeviceName]);
        if (!m_found[kTypeDeviceType].empty())
            m_updates.SetPresent(kItemHasDeviceType, kItemDeviceType, m_found[kTypeDeviceType]);
    }

    // Either text stands in for the other.
    void SetTexts()
    {
        constexpr size_t kStandInLength = 31;
        const ByteSpan longText = m_found[kTypeLongText];
        const ByteSpan shortText = m_found[kTypeShortText];
        if (longText.empty() && shortText.empty())
            return;
        m_updates.SetPresent(kItemHasLongText, kItemLongText,
                             longText.empty() ? FieldView(shortText).Slice(0, kStandInLength) : longText);
        m_updates.SetPresent(kItemHasShortText, kItemShortText, shortText.empty() ? longText : shortText);
    }

    UpdateList& m_updates;
    std::map<uint32_t, ByteSpan> m_found;
};

class NestedList {
public:
    NestedList(size_t entrySize, size_t listSize) : m_entrySize(entrySize), m_listSize(listSize) {}

    void Add(ByteSpan entry)
    {
        if (entry.size() != m_entrySize || m_count == kNestedListEntries)
            return;
        m_list.resize(m_listSize);
        PutBytes(m_list, 4 + m_count * m_entrySize, entry);
        PutNumber(m_list, 0, 4, ++m_count);
    }

    void Store(UpdateList& updates) const
    {
        if (m_count > 0)
            updates.SetPresent(kItemHasNested, kItemNestedList, m_list);
    }

private:
    size_t m_entrySize;
    size_t m_listSize;
    int m_count = 0;
    Bytes m_list;
};

void ReadBlockGroup(ByteSpan group, UpdateList& updates)
{
    constexpr size_t kShortestGroup = 12;
    if (group.size() < kShortestGroup)
        return;
    NestedList smallEntries(kSmallNestedEntry, kSmallNestedList);
    NestedList largeEntries(kLargeNestedEntry, kLargeNestedList);
    for (const AbilityItem& item : SplitAbilityItems(group)) {
        if (item.type == kTypeSmallEntry)
            smallEntries.Add(item.data);
        else if (item.type == kTypeLargeEntry)
            largeEntries.Add(item.data);
        else if (item.type != kTypeNestedValue)
            updates.SetUnlisted(item);
        else if (item.data.size() == 4)
            updates.SetPresent(kItemHasNested, kItemNestedValue, item.data);
    }
    smallEntries.Store(updates);
    largeEntries.Store(updates);
}

void ReadBlockItem(const AbilityItem& item, UpdateList& updates)
{
    constexpr uint32_t kMarkedBit = 1u << 25;
    if (item.type == kTypeBlockGroup)
        ReadBlockGroup(item.data, updates);
    else if (IsListed(kLoginGroupRules, item.type))
        updates.Apply(kLoginGroupRules, item);
    else if (IsListed(kBlockRules, item.type))
        updates.Apply(kBlockRules, item);
    else
        updates.SetUnlisted(item);

    if (item.type == kType104 && item.data.size() == 32 && (FieldView(item.data).U32(0) & kMarkedBit))
        updates.Flag(kItemAbility104Bit);
}

} // namespace

std::vector<AbilityItem> SplitAbilityItems(ByteSpan bytes)
{
    std::vector<AbilityItem> items;
    while (bytes.size() > kAbilityItemHeadSize) {
        const FieldView item(bytes);
        const uint32_t length = item.U32(4);
        if (length == 0 || length > bytes.size() - kAbilityItemHeadSize)
            break;
        items.push_back({item.U32(0), item.Slice(kAbilityItemHeadSize, length)});
        bytes = item.Slice(kAbilityItemHeadSize + length);
    }
    return items;
}

InfoUpdates ReadLoginAbilities(const DvrPacket& answer)
{
    UpdateList updates;
    if (HasItemFlag(answer))
        ExtendedLogin(updates).Read(answer.Body());
    else
        ReadSimpleLogin(answer.Body(), updates);
    return updates.Take();
}

InfoUpdates ReadQueriedAbilities(int infoCode, const DvrPacket& reply)
{
    const bool isBlock = (infoCode == kInfoAbilityBlock || infoCode == kInfoAbility118) && HasItemFlag(reply);
    if (!isBlock && infoCode != kInfoAbility103)
        return {};

    UpdateList updates;
    if (isBlock)
        updates.Flag(kItemHasAbilityBlock);
    const uint32_t onlyType = infoCode == kInfoAbility118 ? kType118 : kType103;
    for (const AbilityItem& item : SplitAbilityItems(reply.Body()))
        if (infoCode == kInfoAbilityBlock || item.type == onlyType)
            ReadBlockItem(item, updates);
    return updates.Take();
}

} // namespace GX_LIB
