// Turns the {type, length, data} items that a device sends into the information items to be set on its object.
#pragma once

#include "devicelib/protocol/InfoItems.h"
#include "devicelib/protocol/Packet.h"

namespace GX_LIB {

inline constexpr size_t kAbilityItemHeadSize = 8;

struct AbilityItem {
    uint32_t type;
    ByteSpan data;
};
// Stops at an item that is empty or longer than what is left.
std::vector<AbilityItem> SplitAbilityItems(ByteSpan bytes);

// To be applied in order. None names an item that steers the library (flags, login identifier, tick, re-login,
// receivers), whatever the device sent.
struct InfoUpdate {
    int item;
    Bytes data;
};
using InfoUpdates = std::vector<InfoUpdate>;

InfoUpdates ReadLoginAbilities(const DvrPacket& answer);
// From the reply to an information query.
InfoUpdates ReadQueriedAbilities(int infoCode, const DvrPacket& reply);

} // namespace GX_LIB
