#include "plugin/text/PageTexts.h"

#include "kxbase/KXText.h"
#include "plugin/text/ScanNumbers.h"

namespace {

constexpr std::string_view kDescriptorPattern = "%d_%d-%d-%d-%d-%d-%d_%d-%d-%d-%d-%d-%d_%d_%d_%d_%d_%d_%d_%d";
// Positions in it. The four numbers before the file type are the device's own name for the file.
enum DescriptorField : size_t { kChannel = 0, kStart = 1, kEnd = 7, kFileType = 17, kCode, kSize, kFieldCount };
constexpr size_t kTimeFields = 6;

bool ReadKey(std::string_view text, std::string_view key, int& value)
{
    const auto number = KX_NumberAfter(text, key);
    value = number.value_or(value);
    return number.has_value();
}

CKXTime TimeAt(std::span<const int> numbersRead, size_t first)
{
    CKXTime time = CKXTime::FromPacked(0);
    if (numbersRead.size() < first + kTimeFields)
        return time;
    time.SetYear(numbersRead[first]);
    time.SetMonth(numbersRead[first + 1]);
    time.SetDay(numbersRead[first + 2]);
    time.SetHour(numbersRead[first + 3]);
    time.SetMinute(numbersRead[first + 4]);
    time.SetSecond(numbersRead[first + 5]);
    return time;
}

} // namespace

bool KXParseStreamIds(const char* url, int& channel, int& stream)
{
    if (!url)
        return false;
    const bool hasChannel = ReadKey(url, "idc=", channel);
    const bool hasStream = ReadKey(url, "ids=", stream);
    return hasChannel && hasStream;
}

bool KXParseRecordFileDesc(std::string_view text, KXRecordFileDesc& desc)
{
    const auto descriptor = KX_TextAfter(text, "filename=");
    if (!descriptor)
        return false;

    std::array<int, kFieldCount> numbers{};
    numbers[kFileType] = desc.fileType;
    numbers[kCode] = desc.code;
    numbers[kSize] = desc.sizeKiB;
    const std::span read(numbers.data(), ScanNumbers(*descriptor, kDescriptorPattern, numbers));

    if (!read.empty())
        desc.channel = int(unsigned(numbers[kChannel]) + 1);
    desc.start = TimeAt(read, kStart);
    desc.end = TimeAt(read, kEnd);
    desc.fileType = numbers[kFileType];
    desc.code = numbers[kCode];
    desc.sizeKiB = numbers[kSize];
    return true;
}

uint32_t ColourReader::Read(std::string_view text)
{
    ScanNumbers(text, "RGB(%d,%d,%d)", m_components);
    const auto [red, green, blue] = m_components;
    return uint32_t(uint8_t(red) | uint8_t(green) << 8 | uint8_t(blue) << 16);
}

std::string Format3DInfo(const KXRect& drawn, const KXRect& screen, int direction)
{
    if (drawn.right == drawn.left || drawn.bottom == drawn.top)
        return KX_Format("screen:%d,%d|point:%d,%d", screen.right, screen.bottom, drawn.left, drawn.top);
    return KX_Format("screen:%d,%d|rect:%d,%d,%d,%d|direction:%d", screen.right, screen.bottom, drawn.left, drawn.top,
                     drawn.right, drawn.bottom, direction);
}
