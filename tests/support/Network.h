#pragma once

namespace test {

// For a native test whose traffic, such as multicast, would leave the loopback device. It runs the current test
// again in a network namespace where there is nothing else, and returns true; in there it returns false.
//     if (test::RanInOwnNetwork())
//         return;
bool RanInOwnNetwork();

} // namespace test
