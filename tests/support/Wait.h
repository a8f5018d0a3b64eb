#pragma once

#include <chrono>
#include <functional>

namespace test {

using namespace std::chrono_literals;

// Generous, as it is only ever waited out by a failing test.
inline constexpr std::chrono::milliseconds kPatience = 60s;

// Polls until the condition holds; false when real time ran out first. Under Wine it pumps window messages.
[[nodiscard]] bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

// Whether the condition holds for all of a short time: for showing that something does not happen.
[[nodiscard]] bool Stays(const std::function<bool()>& condition, std::chrono::milliseconds time = 300ms);

} // namespace test
