#pragma once

#include <chrono>
#include <cstddef>
#include <sstream>
#include <string>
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

// "2.35 s": to three figures, for a message.
inline std::string Seconds(std::chrono::steady_clock::duration time)
{
    std::ostringstream text;
    text.precision(3);
    text << std::chrono::duration<double>(time).count() << " s";
    return text.str();
}

} // namespace test
