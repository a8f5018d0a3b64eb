#include "simdevice/protocol/Packets.h"

namespace sim {

Bytes Packet(uint8_t command, std::initializer_list<std::pair<size_t, int>> fields, ByteView body)
{
    Bytes packet(kHeaderSize);
    packet[0] = command;
    Put32(packet, 4, body.size());
    for (const auto& [offset, value] : fields)
        packet.at(offset) = static_cast<uint8_t>(value);
    Append(packet, body);
    return packet;
}

DateTime ReadDateTime(ByteView bytes, size_t offset)
{
    const auto at = [&](size_t index) { return static_cast<int>(Get16(bytes, offset + index) & 0xFF); };
    return {static_cast<int>(Get16(bytes, offset)), at(2), at(3), at(4), at(5), at(6)};
}

size_t RequestSize(ByteView header)
{
    constexpr uint8_t kPaddedStateQuery = 12;
    constexpr size_t kPaddedStateQuerySize = 36;
    constexpr uint32_t kNameQuery = 50;
    constexpr size_t kNameQuerySize = 96;

    const size_t bodySize = Get32(header, 4);
    if (header[0] == kKeepAlive && header[8] == kPaddedStateQuery)
        return kPaddedStateQuerySize;
    if (header[0] == kSetValue && Get16(header, 8) == kNameQuery && bodySize > 0)
        return kNameQuerySize;
    return kHeaderSize + bodySize;
}

} // namespace sim
