#include "KXMedia/KXRecordDescriptor.h"

#include "kxbase/KXText.h"

#include <array>

namespace {

// What stands between the twenty numbers.
constexpr std::string_view kSeparators = "_-----_-----_______";
constexpr size_t kNumberCount = kSeparators.size() + 1;
constexpr size_t kTimeFields = 6;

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
    KXRecordDescriptor descriptor;
    return descriptor.Read(text) == kNumberCount ? std::optional(descriptor) : std::nullopt;
}

size_t KXRecordDescriptor::Read(std::string_view text)
{
    std::array<uint32_t, kTimeFields> from{};
    std::array<uint32_t, kTimeFields> to{};
    const std::array<uint32_t*, kNumberCount> fields{&channel, &from[0],        &from[1],  &from[2],    &from[3],
                                                     &from[4], &from[5],        &to[0],    &to[1],      &to[2],
                                                     &to[3],   &to[4],          &to[5],    &disk,       &firstPosition,
                                                     &cluster, &secondPosition, &fileType, &occurrence, &kilobytes};

    size_t count = 0;
    while (const std::optional<uint32_t> number = TakeNumber(text)) {
        *fields[count++] = *number;
        if (count == kNumberCount || !text.starts_with(kSeparators[count - 1]))
            break;
        text.remove_prefix(1);
    }
    if (count > kTimeFields)
        start = TimeFrom(from.data());
    if (count > 2 * kTimeFields)
        end = TimeFrom(to.data());
    return count;
}

std::string KXRecordDescriptor::Format() const
{
    return KX_Format("%u_%s_%s_%u_%u_%u_%u_%u_%u_%u", channel, FormatTime(start).c_str(), FormatTime(end).c_str(), disk,
                     firstPosition, cluster, secondPosition, fileType, occurrence, kilobytes);
}
