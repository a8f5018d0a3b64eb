// Smart packets written byte by byte, without the code that reads them.
//     Packet({Section(kFaces, {Object(7, {0, 0, 4096, 4096}, {Item(kPicture, JpegFrame(jpeg, 64, 48))})})})
#pragma once

#include "kxbase/KXPacket.h"

#include <string>
#include <vector>

namespace test::smart {

enum SectionType { kFaces = 17, kFrame = 19, kComparison = 23, kPlates = 24, kHumans = 25, kVehicles = 29 };

enum ItemType {
    kFaceRecord = 18,
    kPicture = 19,
    kTexts = 20,
    kSecondPicture = 21,
    kLibraryPicture = 22,
    kComparisonRecord = 23,
    kHumanAttributes = 26,
    kVehicleAttributes = 27,
};

// 2024-03-05 10:00:00
inline constexpr uint32_t kPackedTime = 24u << 26 | 3u << 22 | 5u << 17 | 10u << 12;

// In 1/8192 of the picture.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Section {
    Section(int sectionType, std::vector<std::string> sectionItems) : type(sectionType), items(std::move(sectionItems))
    {
    }

    int type;
    std::vector<std::string> items;
};

// Little-endian.
std::string Number(uint32_t value, size_t width);
// Filled up with zeros.
std::string Padded(std::string_view bytes, size_t size);

// A JPEG behind its frame header.
std::string JpegFrame(const std::string& jpeg, int width, int height, uint32_t packedTime = kPackedTime,
                      int milliseconds = 0);
// An attribute or frame record.
std::string Texts(const std::string& first, const std::string& second = "", const std::string& third = "");
// An item of the frame or comparison section, or an object's sub-item.
std::string Item(int type, const std::string& body, int value = 0);
// `headerRest` follows the box: 8 bytes, or a plate's 312.
std::string Object(int id, Box box, const std::vector<std::string>& subItems = {},
                   const std::string& headerRest = std::string(8, '\0'));
std::string Plate(int id, Box box, const std::vector<std::string>& subItems = {}, const std::string& record = "");

// The overlay's items. A rule's corners are x, y, x, y, ...; its size depends on its section.
std::string Rule(int id, const std::vector<int>& corners, size_t size);
// A rule with room for ten corners, which says how many it uses; by default all that are given.
std::string Polygon(int id, const std::vector<int>& corners, size_t size, int used = -1);
// In pixels of the packet's size. Without an alarm kind it has no alarm.
std::string Target(int id, int type, Box box, int alarmKind = -1);
std::string Link(int targetId, int ruleKind, int ruleId);
Section Targets(const std::vector<std::string>& targets, const std::vector<std::string>& links = {});

std::string Payload(const std::vector<Section>& sections);
KXPtr<CPacket> Packet(const std::vector<Section>& sections, int width = 0, int height = 0);
// For a payload that the test has damaged.
KXPtr<CPacket> PacketOf(const std::string& payload, int width = 0, int height = 0);

} // namespace test::smart
