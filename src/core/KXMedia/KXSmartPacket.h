// The container of a smart packet. Its payload, little-endian:
//     0  total length        4  section count        8  the sections, 12 bytes each
#pragma once

#include "kxbase/KXPacket.h"

#include <optional>
#include <vector>

struct SmartSection {
    uint16_t type = 0;
    uint16_t itemCount = 0;
    uint32_t size = 0;
    uint32_t offset = 0; // of the first item, from the payload's start
};

// Borrows from the packet.
struct SmartContainer {
    // The payload up to its total length: every offset counts from its start and must lie inside it.
    ByteSpan bytes;
    // As many of those announced as the payload holds.
    std::vector<SmartSection> sections;
};

// Nothing for a null packet, one that is not a smart frame, or one too short for the header.
std::optional<SmartContainer> KX_ReadSmartContainer(const CPacket* packet);
