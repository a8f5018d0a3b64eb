// The numbers under which a device object keeps what it knows. Most records are the device's own and are only stored,
// so they go by the ability type that carries them; each `kItemHas...` is the byte that says its record has come.
#pragma once

#include <cstdint>

namespace GX_LIB {

enum DvrInfoItem : int {
    kItemFlags = 0,
    kItemNothing = 1,
    kItemLoginNibble = 2,
    kItemTalkFormat = 3,
    kItemPreset4 = 4, // -1 until someone sets it
    kItemPreset5 = 5, // the same
    kItemLoginId = 6,
    kItemFeatureByte = 7,
    kItemLoginBit = 9,
    kItemCountA = 10,
    kItemTypeName = 13,
    kItemAlarmMask = 14,
    kItemPreviewByte = 15,
    kItemTick = 16,
    kItemReloginPending = 17,
    kItemReloginStep = 18,
    kItemOnline = 19,
    kItemUdpAddress = 20,
    kItemMulticastAddress = 21,
    kItemCountB = 22,
    kItemCountC = 23,
    kItemSerial = 24,
    kItemCounts = 25,
    kItemAbility39 = 27,
    kItemHasExtendedLogin = 28,
    kItemExtraChannels = 29,
    kItemAbility107 = 30,
    kItemAbility108 = 31,
    kItemAbility101 = 32,
    kItemAbility103 = 33,
    kItemAbility102 = 34,
    kItemDeviceName = 35,
    kItemNestedValue = 36,
    kItemNestedList = 37,
    kItemHasAbilityBlock = 38,
    kItemHasAbility111 = 39,
    kItemAbility111 = 40,
    kItemHasNested = 41,
    kItemHasExtraChannels = 42,
    kItemHasAbility101 = 43,
    kItemHasAbility107 = 44,
    kItemHasAbility108 = 45,
    kItemHasAbility102 = 46,
    kItemHasAbility103 = 47,
    kItemChannelCount = 48,
    kItemHasAbility113 = 49,
    kItemAbility113 = 50,
    kItemHasAbility114 = 51,
    kItemAbility114 = 52,
    kItemHasAbility115 = 53,
    kItemAbility115 = 54,
    kItemHasAbility116 = 55,
    kItemAbility116 = 56,
    kItemHasAbility117 = 57,
    kItemAbility117 = 58,
    kItemHasDeviceType = 59,
    kItemDeviceType = 60,
    kItemHasAbility118 = 61,
    kItemAbility118 = 62,
    kItemHasAbility119 = 63,
    kItemAbility119 = 64,
    kItemHasAbility120 = 65,
    kItemAbility120 = 66,
    kItemMainLink = 67,
    kItemHasAbility121 = 68,
    kItemAbility121 = 69,
    kItemHasAbility123 = 70,
    kItemAbility123 = 71,
    kItemHasAbility124 = 72,
    kItemAbility124 = 73,
    kItemAbility104Bit = 74,
    kItemAbility104TopBit = 75,
    kItemAbility104 = 104,
    kItemChannelDivision = 143,
    kItemHasLongText = 144,
    kItemLongText = 145,
    kItemHasShortText = 146,
    kItemShortText = 147,
    kItemByte13Flag = 0x30000000,
};

// The two areas of kItemNestedList, told apart by their size: a count, then up to 32 entries.
inline constexpr int kNestedListEntries = 32;
inline constexpr int kSmallNestedEntry = 260;
inline constexpr int kLargeNestedEntry = 1540;
inline constexpr int kSmallNestedList = 4 + kNestedListEntries * kSmallNestedEntry;
inline constexpr int kLargeNestedList = 4 + kNestedListEntries * kLargeNestedEntry;

// The codes of the information query.
enum DvrInfoCode : int {
    kInfoCounts = 1,
    kInfoDisks = 2,
    kInfoSerial = 7,
    kInfoTalkFormats = 10,
    kInfoAbilityBlock = 26,
    kInfoAbility118 = 60,
    kInfoAbility103 = 61,
};

} // namespace GX_LIB
