#include "KXMedia/KXRecordDescriptor.h"

#include "kxbase/KXText.h"

#include <array>

namespace {

// What stands between the twenty numbers.
constexpr std::string_view kSeparators = "_-----_-----_______";

// Devices write the same 32 bits as signed or as unsigned numbers.
std::optional<uint32_t> TakeNumber(std::string_view& text)
{
    text = KX_TrimLeft(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < INT32_MIN || value > UINT32_MAX)
        return std::nullopt;
    text.remove_prefix(size_t(end - text.data()));
    return uint32_t(value);
}

CKXTime TimeFrom(const uint32_t* fields)
{
    const auto field = [fields](int index) { return int(uint16_t(fields[index])); };
    return CKXTime::FromFields(field(0), field(1), field(2), field(3), field(4), field(5));
}

} // namespace

std::string KXRecordDescriptor::FormatTime(const CKXTime& time)
{
    return KX_Format("%d-%d-%d-%d-%d-%d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                     time.GetMinute(), time.GetSecond());
}

std::optional<KXRecordDescriptor> KXRecordDescriptor::Parse(std::string_view text)
{
    std::array<uint32_t, kSeparators.size() + 1> numbers{};
    for (size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) {
            if (!text.starts_with(kSeparators[index - 1]))
                return std::nullopt;
            text.remove_prefix(1);
        }
        const std::optional<uint32_t> number = TakeNumber(text);
        if (!number)
            return std::nullopt;
        numbers[index] = *number;
    }
    return KXRecordDescriptor{.channel = numbers[0],
                              .start = TimeFrom(&numbers[1]),
                              .end = TimeFrom(&numbers[7]),
                              .disk = numbers[13],
                              .firstPosition = numbers[14],
                              .cluster = numbers[15],
                              .secondPosition = numbers[16],
                              .fileType = numbers[17],
                              .occurrence = numbers[18],
                              .kilobytes = numbers[19]};
}

std::string KXRecordDescriptor::Format() const
{
    return KX_Format("%u_%s_%s_%u_%u_%u_%u_%u_%u_%u", channel, FormatTime(start).c_str(), FormatTime(end).c_str(), disk,
                     firstPosition, cluster, secondPosition, fileType, occurrence, kilobytes);
}
