#include "plugin/text/PageTexts.h"

#include "KXMedia/KXRecordDescriptor.h"
#include "kxbase/KXText.h"
#include "plugin/text/ScanNumbers.h"

namespace {

bool ReadKey(std::string_view text, std::string_view key, int& value)
{
    const auto number = KX_NumberAfter(text, key);
    value = number.value_or(value);
    return number.has_value();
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

    KXRecordDescriptor read{
        .fileType = uint32_t(desc.fileType), .occurrence = uint32_t(desc.code), .kilobytes = uint32_t(desc.sizeKiB)};
    if (read.Read(*descriptor) > 0)
        desc.channel = int(read.channel + 1);
    desc.start = read.start;
    desc.end = read.end;
    desc.fileType = int(read.fileType);
    desc.code = int(read.occurrence);
    desc.sizeKiB = int(read.kilobytes);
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
