#include "simdevice/protocol/MediaRequest.h"

namespace sim {
namespace {

enum Addressing : uint8_t { kUdp = 1, kMulticast = 2, kExtraChannels = 3 }; // header byte 26
enum StreamState : uint32_t { kClosed = 0, kOpen = 1, kUnchanged = 2 };

constexpr int kHeaderChannels = 16;
constexpr int kWordTableChannels = 32;
constexpr int kByteTableChannels = 64;
constexpr int kMaxTableChannels = 128;
constexpr size_t kShortBody = 16;
constexpr size_t kAddressBody = 40;
constexpr size_t kTableOffset = 24;
constexpr size_t kTableSize = 256;

struct Entry {
    uint32_t state;
    uint32_t stream;
};

Entry TableEntry(ByteView table, int count, int index)
{
    if (count <= kWordTableChannels)
        return {Get32(table, 4 * index), Get32(table, 4 * (kWordTableChannels + index))};
    const size_t at = index / kByteTableChannels * 2 * kByteTableChannels + index % kByteTableChannels;
    return {table[at], table[at + kByteTableChannels]};
}

StreamChange ReadAddressBlock(const Request& request)
{
    const ByteView block = request.Body();
    StreamChange change{.channel = block[6], .stream = block[8], .open = block[7] == kOpen};
    change.multicast = request[26] == kMulticast;
    if (!change.multicast)
        change.udpPort = static_cast<uint16_t>(Get16(block, 4));
    return change;
}

} // namespace

std::optional<std::vector<StreamChange>> ReadMediaRequest(const State& state, Dialect dialect, const Request& request)
{
    const ByteView body = request.Body();
    std::vector<StreamChange> changes;
    if (body.empty()) // the preview, which this device does not compose
        return changes;
    if (request[26] == kUdp || request[26] == kMulticast) {
        if (body.size() != kAddressBody)
            return std::nullopt;
        return std::vector{ReadAddressBlock(request)};
    }

    const bool hasTable =
        body.size() == kTableOffset + kTableSize && Get32(body, 16) == 1 && Get32(body, 20) == kTableSize;
    if (!hasTable && body.size() != kShortBody)
        return std::nullopt;

    int first = 0;
    int count = static_cast<int>(state.options.channels.size());
    if (dialect == Dialect::Library) {
        first = request[26] == kExtraChannels ? state.OrdinaryChannels() : 0;
        count = request[26] == kExtraChannels ? state.options.extraChannels : state.OrdinaryChannels();
    }

    for (int index = 0; index < std::min(count, hasTable ? kMaxTableChannels : kHeaderChannels); ++index) {
        const Entry entry =
            hasTable ? TableEntry(body.subspan(kTableOffset), count, index) : Entry{request[8 + index], body[index]};
        if (entry.state > kUnchanged)
            return std::nullopt;
        if (entry.state != kUnchanged)
            changes.push_back({first + index, static_cast<int>(entry.stream), entry.state == kOpen});
    }
    return changes;
}

} // namespace sim
