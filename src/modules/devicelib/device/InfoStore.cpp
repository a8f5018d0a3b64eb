#include "devicelib/device/InfoStore.h"

#include "devicelib/SdkTypes.h"

#include <bit>
#include <cstddef>
#include <mutex>

namespace GX_LIB {

namespace {

constexpr size_t kLongestName = 63;
constexpr size_t kExtraChannelsSize = sizeof(SdkExtraChannels);
constexpr size_t kNumberSize = sizeof(uint32_t);

// Where the counts are in the record of kItemCounts.
constexpr size_t kCountAAt = 4, kCountBAt = 5, kCountCAt = 6;
// The record of kItemChannelDivision: a 64-bit mask of the extra channels, and the count of those set aside.
constexpr size_t kMaskAt = 0, kSetAsideAt = 27;
// The 16-bit count at the front of kItemExtraChannels.
constexpr size_t kExtraCountSize = sizeof(uint16_t);

// No encode type chosen yet, 8 bits, 8000 Hz.
constexpr uint16_t kNoEncodeType = 0xFFFF;
constexpr uint16_t kPresetBits = 8;
constexpr uint32_t kPresetRate = 8000;

// 0 for an item that has no fixed size.
size_t FixedSize(int item)
{
    static const std::map<int, size_t> kSizes = [] {
        const std::pair<size_t, std::vector<int>> itemsBySize[] = {
            {1, {28, 38, 39, 41, 42, 43, 44, 45, 46, 47, 49, 51,  53,
                 55, 57, 59, 61, 63, 65, 68, 70, 72, 74, 75, 144, 146}},
            {4, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 19, 33, 36, 60, 73}},
            {8, {34}},
            {12, {54, 62}},
            {16, {25, 50, 56, 69, 71}},
            {20, {30, 31, 66}},
            {24, {29, 32}},
            {32, {27, 143}},
            {48, {24}},
            {52, {58}},
            {64, {35, 64, 147}},
            {72, {3}},
            {96, {145}},
            {128, {40}},
            {156, {52}},
            {404, {26}},
        };
        std::map<int, size_t> sizes;
        for (const auto& [size, items] : itemsBySize)
            for (int number : items)
                sizes[number] = size;
        return sizes;
    }();
    const auto found = kSizes.find(item);
    return found == kSizes.end() ? 0 : found->second;
}

Bytes NumberBytes(int64_t value, size_t width)
{
    Bytes bytes(width);
    PutNumber(bytes, 0, width, value);
    return bytes;
}

void CopyZeroed(std::span<uint8_t> target, ByteSpan source)
{
    std::fill(target.begin(), target.end(), 0);
    PutBytes(target, 0, source);
}

void CopyText(std::span<uint8_t> target, std::string_view text)
{
    if (!target.empty())
        CopyZeroed(target, AsBytes(text.substr(0, target.size() - 1)));
}

bool IsNestedListSize(size_t size)
{
    return size == kSmallNestedList || size == kLargeNestedList;
}

} // namespace

CDvrInfoStore::CDvrInfoStore(DvrDeviceInfo record) : m_record(std::move(record))
{
    Bytes talkFormat(sizeof(SdkTalkFormat));
    PutNumber(talkFormat, offsetof(SdkTalkFormat, encodeType), sizeof(uint16_t), kNoEncodeType);
    PutNumber(talkFormat, offsetof(SdkTalkFormat, bitsPerSample), sizeof(uint16_t), kPresetBits);
    PutNumber(talkFormat, offsetof(SdkTalkFormat, sampleRate), sizeof(uint32_t), kPresetRate);
    Set(kItemTalkFormat, talkFormat);
    for (int item : {kItemPreset4, kItemPreset5})
        SetNumber(item, uint32_t(-1));
    SetNumber(kItemOnline, 1);
}

bool CDvrInfoStore::IsFixed(int item)
{
    return FixedSize(item) != 0 || item == kItemNestedList;
}

int CDvrInfoStore::Get(int item, std::span<uint8_t> buffer) const
{
    std::lock_guard lock(m_lock);
    if (item == kItemTypeName) {
        CopyText(buffer.first(std::min(buffer.size(), m_record.typeName.size() + 1)), m_record.typeName);
    } else if (item == kItemDeviceName) {
        CopyText(buffer, Fixed(item).Text());
    } else if (item == kItemNestedList) {
        const auto list = m_nestedLists.find(buffer.size());
        if (IsNestedListSize(buffer.size()))
            CopyZeroed(buffer, list == m_nestedLists.end() ? ByteSpan() : list->second);
    } else if (const std::optional<Bytes> derived = Derived(item)) {
        PutBytes(buffer, 0, *derived);
    } else if (FixedSize(item) != 0 && item != kItemLoginId) {
        CopyZeroed(buffer.first(std::min(buffer.size(), FixedSize(item))), Fixed(item).All());
    } else {
        const auto other = m_others.find(item);
        if (other == m_others.end())
            return kNeverSet;
        if (other->second.size() > buffer.size())
            return kTooSmall;
        PutBytes(buffer, 0, other->second);
        return int(other->second.size());
    }
    return 0;
}

std::optional<Bytes> CDvrInfoStore::Derived(int item) const
{
    switch (item) {
    case kItemNothing: return Bytes();
    case kItemCountB: return Bytes{Fixed(kItemCounts).U8(kCountBAt)};
    case kItemCountC: return Bytes{Fixed(kItemCounts).U8(kCountCAt)};
    case kItemChannelCount: return NumberBytes(m_record.channelCount, kNumberSize);
    case kItemByte13Flag: return Bytes{m_record.byte13Flag};
    default: return std::nullopt;
    }
}

int CDvrInfoStore::Set(int item, ByteSpan data)
{
    std::lock_guard lock(m_lock);
    const FieldView fields(data);
    switch (item) {
    case kItemNothing: return 0;
    case kItemChannelDivision: return Redivide(data);
    case kItemFlags: Store(item, NumberBytes(Number(item) | fields.U32(0), kNumberSize)); return 0;
    case kItemDeviceName: Store(item, fields.Slice(0, kLongestName)); return 0;
    case kItemNestedList:
        if (IsNestedListSize(data.size()))
            m_nestedLists[data.size()].assign(data.begin(), data.end());
        return 0;
    }
    if (!IsFixed(item)) {
        m_others[item].assign(data.begin(), data.end());
        return 1;
    }

    Store(item, data);
    if (item == kItemCounts)
        SetCounts(fields.U8(kCountAAt), fields.U8(kCountBAt));
    else if (item == kItemDeviceType)
        m_record.type = int(Number(item));
    return 0;
}

// The mask says which of the device's channels are extra ones from now on; byte 27 counts those that are neither.
int CDvrInfoStore::Redivide(ByteSpan division)
{
    const FieldView fields(division);
    const int setAside = fields.U8(kSetAsideAt);
    const int total = m_totalChannels.value_or(setAside + m_record.channelCount + ListedExtraChannels());
    const int extra = std::popcount(fields.U32(kMaskAt)) + std::popcount(fields.U32(kMaskAt + kNumberSize));
    if (total - setAside - extra < 0)
        return kRefused;

    Store(kItemChannelDivision, division);
    m_totalChannels = total;
    m_record.channelCount = total - setAside - extra;
    Bytes& extraChannels = m_fixed[kItemExtraChannels];
    extraChannels.resize(kExtraChannelsSize);
    PutNumber(extraChannels, 0, kExtraCountSize, extra);
    return 0;
}

void CDvrInfoStore::Store(int item, ByteSpan data)
{
    Bytes value(FixedSize(item));
    PutBytes(value, 0, data);
    m_fixed[item] = std::move(value);
}

FieldView CDvrInfoStore::Fixed(int item) const
{
    const auto found = m_fixed.find(item);
    return found == m_fixed.end() ? FieldView() : FieldView(found->second);
}

void CDvrInfoStore::Apply(const InfoUpdates& updates)
{
    std::lock_guard lock(m_lock);
    for (const InfoUpdate& update : updates)
        Set(update.item, update.data);
}

uint32_t CDvrInfoStore::Number(int item) const
{
    std::array<uint8_t, kNumberSize> bytes{};
    Get(item, bytes);
    return FieldView(bytes).U32(0);
}

void CDvrInfoStore::SetNumber(int item, uint32_t value)
{
    Set(item, NumberBytes(value, kNumberSize));
}

DvrDeviceInfo CDvrInfoStore::Record() const
{
    std::lock_guard lock(m_lock);
    return m_record;
}

void CDvrInfoStore::SetCounts(int countA, int countB)
{
    std::lock_guard lock(m_lock);
    m_record.countA = countA;
    m_record.countB = countB;
}

int CDvrInfoStore::Type() const
{
    std::lock_guard lock(m_lock);
    return m_record.type;
}

int CDvrInfoStore::ChannelCount() const
{
    std::lock_guard lock(m_lock);
    return m_record.channelCount;
}

void CDvrInfoStore::SetChannelCount(int count)
{
    std::lock_guard lock(m_lock);
    m_record.channelCount = count;
    m_totalChannels.reset();
}

int CDvrInfoStore::ListedExtraChannels() const
{
    std::lock_guard lock(m_lock);
    return Fixed(kItemExtraChannels).U16(0);
}

int CDvrInfoStore::LiveChannelCount() const
{
    std::lock_guard lock(m_lock);
    // Of the extra-channel record: its channels are recorded channels only in these.
    constexpr size_t kModeAt = 8;
    constexpr int kLastRecordedMode = 1;
    const int mode = Fixed(kItemExtraChannels).U8(kModeAt);
    return mode <= kLastRecordedMode ? RecordedChannelCount() : m_record.channelCount;
}

int CDvrInfoStore::RecordedChannelCount() const
{
    std::lock_guard lock(m_lock);
    return m_record.channelCount + (Fixed(kItemHasExtraChannels).U8(0) ? ListedExtraChannels() : 0);
}

bool CDvrInfoStore::AcknowledgesServiceBind() const
{
    std::lock_guard lock(m_lock);
    // A bit of the record of kItemCounts.
    constexpr size_t kBindAnswerAt = 14;
    constexpr uint8_t kBindAnswerBit = 0x08;
    return Fixed(kItemCounts).U8(kBindAnswerAt) & kBindAnswerBit;
}

} // namespace GX_LIB
