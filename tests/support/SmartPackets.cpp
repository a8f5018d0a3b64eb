/*
 * Builds packets from the inside out as plain byte strings. Number and Padded write the fields,
 * the item builders join them into records, and Payload places the sections behind a table of
 * their sizes and offsets. PacketOf puts a frame header before the result and has CPacket read it.
 * Offsets count from the start of the payload.
 */
#include "support/SmartPackets.h"

#include <numeric>

namespace test::smart {
namespace {

std::string Joined(const std::vector<std::string>& parts)
{
    return std::accumulate(parts.begin(), parts.end(), std::string());
}

// The header is 20 bytes long, and its size field counts the payload alone.
std::string Frame(int kind, int codec, const std::string& payload, int width, int height, uint32_t packedTime,
                  int milliseconds)
{
    // The explicit length is needed because the literal starts with zero bytes, where a plain
    // conversion would stop.
    return std::string("\0\0\1", 3) + Number(0xE0 + kind, 1) + Number(uint32_t(payload.size()), 4) +
           Number(packedTime, 4) + Number(milliseconds, 2) + Number(codec, 1) + Number(0, 1) + Number(width, 2) +
           Number(height, 2) + payload;
}

constexpr int kTargets = 1;

// The two entries of this section give the places of the targets and the links, which follow them.
std::string TargetTable(const Section& section, size_t offset)
{
    // Relies on Targets having made exactly two items, targets first.
    const std::string& targets = section.items[0];
    const std::string& links = section.items[1];
    const auto entry = [](int kind, size_t count, size_t at) {
        return Number(kind, 2) + Number(uint32_t(count), 2) + Number(0, 4) + Number(uint32_t(at), 4);
    };
    // An entry takes 12 bytes, a target 16 and a link 8. In a section at offset 20 with one
    // target, the targets start at 44 and the links at 60.
    return entry(1, targets.size() / 16, offset + 24) + entry(2, links.size() / 8, offset + 24 + targets.size());
}

} // namespace

// The low byte comes first, so 258 in two bytes is 2, 1. Higher bytes that do not fit are dropped,
// and widths above four end in zeros.
std::string Number(uint32_t value, size_t width)
{
    std::string bytes;
    for (; bytes.size() < width; value >>= 8)
        bytes += char(value);
    return bytes;
}

// Input longer than the size is cut, so the result has exactly that size.
std::string Padded(std::string_view bytes, size_t size)
{
    std::string padded(size, '\0');
    bytes.copy(padded.data(), size);
    return padded;
}

std::string JpegFrame(const std::string& jpeg, int width, int height, uint32_t packedTime, int milliseconds)
{
    return Frame(4, 3, jpeg, width, height, packedTime, milliseconds);
}

std::string Texts(const std::string& first, const std::string& second, const std::string& third)
{
    return Padded(Padded(first, 32) + Padded(second, 32) + third, 128);
}

// The size field leaves out the item's own 8-byte header.
std::string Item(int type, const std::string& body, int value)
{
    return Number(uint32_t(body.size()), 4) + Number(type, 2) + Number(value, 2) + body;
}

std::string Object(int id, Box box, const std::vector<std::string>& subItems, const std::string& headerRest)
{
    const std::string header = Number(0, 4) + Number(id, 2) + Number(0, 2) + Number(box.left, 2) + Number(box.top, 2) +
                               Number(box.right, 2) + Number(box.bottom, 2) + headerRest;
    // The item's value field carries the number of sub-items.
    return Item(0, header + Joined(subItems), int(subItems.size()));
}

std::string Plate(int id, Box box, const std::vector<std::string>& subItems, const std::string& record)
{
    return Object(id, box, subItems, Padded(record, 312));
}

std::string Rule(int id, const std::vector<int>& corners, size_t size)
{
    std::string rule = Number(id, 1);
    for (const int coordinate : corners)
        rule += Number(coordinate, 2);
    return Padded(rule, size);
}

std::string Polygon(int id, const std::vector<int>& corners, size_t size, int used)
{
    // One byte of id and ten corners of four bytes make 41, so the count is at offset 41. Six
    // coordinates give a count of 3, unless the caller claims another.
    return Padded(Rule(id, corners, 41) + Number(used < 0 ? int(corners.size() / 2) : used, 1), size);
}

std::string Target(int id, int type, Box box, int alarmKind)
{
    // The lowest byte flags an alarm and the next holds its kind: kind 2 gives 1 + 512 = 513.
    return Number(id, 2) + Number(type, 2) + Number(box.left, 2) + Number(box.top, 2) + Number(box.right, 2) +
           Number(box.bottom, 2) + Number(alarmKind < 0 ? 0 : 1 | alarmKind << 8, 4);
}

std::string Link(int targetId, int ruleKind, int ruleId)
{
    return Number(targetId, 2) + Number(ruleKind, 1) + Number(ruleId, 5);
}

Section Targets(const std::vector<std::string>& targets, const std::vector<std::string>& links)
{
    return {kTargets, {Joined(targets), Joined(links)}};
}

std::string Payload(const std::vector<Section>& sections)
{
    // The head takes 8 bytes and each table entry 12, so with two sections the data starts at 32.
    const size_t start = 8 + 12 * sections.size();
    std::string table;
    std::string data;
    for (const Section& section : sections) {
        std::string items = section.type == kTargets ? TargetTable(section, start + data.size()) : std::string();
        items += Joined(section.items);
        // The offset must be taken before the items are appended to the data. The size includes
        // the extra table of a targets section, but the item count does not.
        table += Number(section.type, 2) + Number(uint32_t(section.items.size()), 2) +
                 Number(uint32_t(items.size()), 4) + Number(uint32_t(start + data.size()), 4);
        data += items;
    }
    return Number(uint32_t(start + data.size()), 4) + Number(uint32_t(sections.size()), 4) + table + data;
}

KXPtr<CPacket> Packet(const std::vector<Section>& sections, int width, int height)
{
    return PacketOf(Payload(sections), width, height);
}

KXPtr<CPacket> PacketOf(const std::string& payload, int width, int height)
{
    return CPacket::FromFrame(AsBytes(Frame(7, 10, payload, width, height, kPackedTime, 0)));
}

} // namespace test::smart
