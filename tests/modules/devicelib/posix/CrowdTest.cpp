/*
 * A load test in real time: 32 simulated devices are logged in at once, and a thread for each
 * starts and stops talks while the library sends its keep-alives. A quarter of the devices answer
 * late, and the test measures whether that delays the keep-alives of the others. It looks at the
 * arrival times that the simulated devices recorded, and only after the talk threads have been
 * joined.
 */
#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"

#include <cstdlib>
#include <thread>

namespace GX_LIB {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A quarter of the devices answers everything this late, so that each of their talks fails after the full wait for
// the device's word on its sub-link.
constexpr int kSlowAnswerMs = 3000;
constexpr int kDevices = 32;
constexpr int kSlowEvery = 4;
// The library sends one every 10 s, ticking once a second.
constexpr auto kLongestKeepAliveGap = 11500ms;
constexpr auto kShortRun = 25s;

// TALMORA_CROWD_SECONDS makes the run longer.
std::chrono::seconds RunLength()
{
    // Text that is no number counts as 0 seconds, in which case no talk starts and no keep-alive
    // is required.
    const char* seconds = std::getenv("TALMORA_CROWD_SECONDS");
    return seconds ? std::chrono::seconds(std::atoi(seconds)) : kShortRun;
}

class DeviceCrowd : public SdkFixture {
protected:
    struct Member {
        std::unique_ptr<sim::Device> sim;
        SdkHandle login = nullptr;
        bool isSlow = false;
    };

    void SetUp() override
    {
        SdkFixture::SetUp();
        for (int i = 0; i < kDevices; ++i) {
            // Devices 0, 4, 8 and so on up to 28 are slow, eight in all.
            const bool isSlow = i % kSlowEvery == 0;
            m_members.push_back({std::make_unique<sim::Device>(sim::Options{
                                     .talkAudio = Noise(160, i), .answerDelayMs = isSlow ? kSlowAnswerMs : 0}),
                                 nullptr, isSlow});
        }
        // The logins run side by side because a slow device holds up its answer for 3 s; in turn,
        // the eight slow ones would need at least 24 s. The member list is complete by now, so the
        // references in the lambdas stay valid.
        std::vector<std::future<SdkHandle>> logins;
        for (Member& member : m_members)
            logins.push_back(std::async(std::launch::async, [&member] {
                SdkDeviceInfo info{};
                int error = 0;
                return SDK_LoginEx("127.0.0.1", member.sim->Port(), "admin", "secret", kLoginTcp, 0, &info, &error,
                                   nullptr, nullptr);
            }));
        // The handles are stored on the test's own thread, and the loop ends only when the last
        // login has returned.
        for (size_t i = 0; i < logins.size(); ++i)
            m_members[i].login = logins[i].get();
    }

    // Talks start and stop on every device; those of a slow device all fail. The devices begin at different moments,
    // so that the slow ones are not all busy at once.
    void Talk(const Member& member, Clock::time_point start, Clock::time_point end)
    {
        const Bytes speech = Noise(320, 5);
        const auto onAudio = [](SdkHandle, const uint8_t*, int, int, void*) {};
        std::this_thread::sleep_until(start);
        // The time is checked only between talks, so one that began just before the end still runs
        // to its own end.
        while (Clock::now() < end) {
            if (const SdkHandle talk = SDK_StartTalk(member.login, nullptr, onAudio, 0)) {
                SDK_TalkSendData(talk, speech.data(), int(speech.size()));
                SDK_StopTalk(talk);
            }
            std::this_thread::sleep_for(100ms);
        }
    }

    static Clock::duration LongestGap(const std::vector<sim::Request>& keepAlives)
    {
        // Fewer than two keep-alives give a gap of zero, which would look perfect; the caller
        // therefore checks their number as well. Arrivals at 0, 10 and 21.2 s give 11.2 s.
        Clock::duration longest{};
        for (size_t i = 1; i < keepAlives.size(); ++i)
            longest = std::max(longest, keepAlives[i].arrival - keepAlives[i - 1].arrival);
        return longest;
    }

    std::vector<Member> m_members;
};

TEST_F(DeviceCrowd, SlowDevicesHoldUpNoOtherDevicesKeepAliveAndNoLinkDrops)
{
    for (const Member& member : m_members)
        ASSERT_TRUE(member.login);
    const auto start = Clock::now();
    const auto end = start + RunLength();
    std::vector<std::thread> talkers;
    // The starts are spread over one answer delay: device 4 begins after 4 * 3000 / 32 = 375 ms,
    // device 28 after 2625 ms.
    for (size_t i = 0; i < m_members.size(); ++i)
        talkers.emplace_back([&, i] { Talk(m_members[i], start + i * kSlowAnswerMs * 1ms / kDevices, end); });
    for (std::thread& talker : talkers)
        talker.join();

    Clock::duration longest{};
    for (const Member& member : m_members) {
        // A second login would mean that the link had been lost and restored in between.
        EXPECT_EQ(member.sim->AcceptedLogins(), 1u);
        // A slow device still has to keep its link, but the gaps between its keep-alives are not
        // judged.
        if (member.isSlow)
            continue;
        const std::vector<sim::Request> keepAlives = member.sim->Requests(0xA1);
        // Whole tens of seconds only: the short run of 25 s asks for two.
        EXPECT_GE(keepAlives.size(), size_t(RunLength() / 10s));
        longest = std::max(longest, LongestGap(keepAlives));
    }
    EXPECT_EQ(m_disconnects, 0);
    EXPECT_LE(longest, kLongestKeepAliveGap);
    std::printf("%d devices, %d of them %d ms late, for %lld s: the longest keep-alive gap of the others was %lld ms\n",
                kDevices, kDevices / kSlowEvery, kSlowAnswerMs, static_cast<long long>(RunLength().count()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
}

} // namespace
} // namespace GX_LIB
