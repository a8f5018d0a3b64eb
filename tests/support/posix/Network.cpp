/*
 * Runs the current test again in a network namespace of its own, by starting this same program
 * with a filter for that one test.
 */
#include "support/Network.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace test {

bool RanInOwnNetwork()
{
    // Set for the inner run, which gets false here and does not start yet another.
    if (std::getenv("TALMORA_IN_OWN_NETWORK"))
        return false;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string inside = "ip link set lo up multicast on && ip route add 224.0.0.0/4 dev lo src 127.0.0.1 && " +
                               Quote(std::filesystem::read_symlink("/proc/self/exe")) +
                               " --gtest_filter=" + test.test_suite_name() + "." + test.name();
    // With -r the user is root inside, as the ip commands need.
    const RunResult result = TryRun("TALMORA_IN_OWN_NETWORK=1 PATH=$PATH:/usr/sbin unshare -rn sh -c " + Quote(inside));
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    return true;
}

} // namespace test
