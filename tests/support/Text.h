#pragma once

#include <cstddef>
#include <string_view>

namespace test {

// How often the part stands in the text, none of them overlapping.
inline size_t CountOf(std::string_view text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); !part.empty() && at != text.npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace test
