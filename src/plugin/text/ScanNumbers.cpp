#include "plugin/text/ScanNumbers.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kNumberMark = "%d";

bool TakeNumber(std::string_view& text, int& number)
{
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (text.starts_with('+'))
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    text.remove_prefix(size_t(end - text.data()));
    return error == std::errc();
}

} // namespace

size_t ScanNumbers(std::string_view text, std::string_view pattern, std::span<int> numbers)
{
    size_t count = 0;
    while (!pattern.empty() && count < numbers.size()) {
        if (pattern.starts_with(kNumberMark)) {
            if (!TakeNumber(text, numbers[count]))
                break;
            ++count;
            pattern.remove_prefix(kNumberMark.size());
        } else if (text.starts_with(pattern.front())) {
            text.remove_prefix(1);
            pattern.remove_prefix(1);
        } else {
            break;
        }
    }
    return count;
}
