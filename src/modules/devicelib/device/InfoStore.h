#pragma once

#include "devicelib/protocol/AbilityItems.h"
#include "devicelib/protocol/Login.h"
#include "os/Mutex.h"

#include <map>

namespace GX_LIB {

// The device record and those information items that are only stored. Safe on any thread.
//
// An item of fixed size is copied as far as it and the caller's bytes both reach; Set zeroes the rest, and both give 0.
// Any other number is kept as it was given: Set gives 1, and Get its length, kNeverSet or kTooSmall.
class CDvrInfoStore {
public:
    static constexpr int kNeverSet = -1;
    static constexpr int kRefused = -1;
    static constexpr int kTooSmall = -3;

    explicit CDvrInfoStore(DvrDeviceInfo record);

    static bool IsFixed(int item);
    int Get(int item, std::span<uint8_t> buffer) const;
    int Set(int item, ByteSpan data);
    void Apply(const InfoUpdates& updates);

    // The first four bytes, at most, of a fixed item.
    uint32_t Number(int item) const;
    void SetNumber(int item, uint32_t value);

    DvrDeviceInfo Record() const;
    void SetCounts(int countA, int countB);
    int Type() const;

    int ChannelCount() const;
    // What a new login tells: the device may have gained or lost channels since the first.
    void SetChannelCount(int count);
    // Extra channels are numbered after the ordinary ones. In some modes they only record.
    int ListedExtraChannels() const;
    int LiveChannelCount() const;
    int RecordedChannelCount() const;
    bool AcknowledgesServiceBind() const;

private:
    std::optional<Bytes> Derived(int item) const;
    FieldView Fixed(int item) const;
    void Store(int item, ByteSpan data);
    int Redivide(ByteSpan division);

    mutable os::Mutex m_lock;
    DvrDeviceInfo m_record;
    std::map<int, Bytes> m_fixed; // an absent one is all zero
    std::map<size_t, Bytes> m_nestedLists;
    std::map<int, Bytes> m_others;
    std::optional<int> m_totalChannels; // as of the first re-division
};

} // namespace GX_LIB
