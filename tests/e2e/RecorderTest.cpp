// Recorders as they really behave: they gain and lose channels between two logins, answer seconds late, or leave a
// question unanswered, and the page sees each as it is while other devices go on as before.
#include "e2e/DevicePage.h"

#include <algorithm>
#include <thread>

using namespace test;

namespace {

// The library sends one every 10 s, ticking once a second.
constexpr auto kLongestKeepAliveGap = 11500ms;
constexpr uint8_t kKeepAlive = 0xA1;
constexpr uint8_t kInformation = 0xA4;
constexpr uint8_t kSerialQuery = 7;
constexpr uint8_t kBind = 0xF1;
// Where a bind says which kind of sub-link it is.
constexpr size_t kBindKind = 12;
constexpr uint8_t kServiceLink = 2;

class Recorder : public DevicePage {
protected:
    std::string TalkUrl(const sim::Device& device) const { return device.Url("/talk/idc=1"); }

    // A view plays when the frame it shows moves on.
    [[nodiscard]] bool Plays(int view, int columns)
    {
        const Area cell = m_page.Cell(view, columns);
        int first = -1;
        if (!WaitFor([&] { return (first = FrameIn(cell)) >= 0; }))
            return false;
        return WaitFor([&] {
            const int now = FrameIn(cell);
            return now >= 0 && now != first;
        });
    }

    bool HasEnded(int view) { return m_page.CallInt("IGetState", view) & kViewEnded; }

    bool ShowsAPicture(int view) { return FrameIn(m_page.Cell(view, 2)) >= 0; }

    static size_t ServiceBinds(const sim::Device& device)
    {
        return std::ranges::count_if(device.Requests(kBind),
                                     [](const sim::Request& request) { return request[kBindKind] == kServiceLink; });
    }

    // Cuts the device's links once it has another count of channels, and waits until the page hears it back.
    void ReturnWith(int channels)
    {
        const size_t returns = m_page.Events("ConnectState(4103)").size();
        m_device.Change([&](sim::Options& options) { options.Serve(channels, m_clip, m_clip); });
        m_device.CutLinks();
        ASSERT_TRUE(m_page.Fires("ConnectState(4103)", returns + 1));
    }

    static std::chrono::steady_clock::duration LongestGap(const std::vector<sim::Request>& requests)
    {
        std::chrono::steady_clock::duration longest{};
        for (size_t i = 1; i < requests.size(); ++i)
            longest = std::max(longest, requests[i].arrival - requests[i - 1].arrival);
        return longest;
    }
};

// With 4 and then 2 channels, the views of channels 3 and 4 end instead of playing nothing; with 8, channel 7 opens
// and the talk binds after the new last channel, as the device checks.
TEST_F(Recorder, AfterANewLoginViewsOfChannelsThatHaveGoneEndAndNewChannelsPlay)
{
    m_page.Call("ISetConnection", m_device.Url());
    ASSERT_TRUE(m_page.Fires("ConnectState(4101)"));
    m_page.Call("ICreatePanel", 4, 4, true);
    for (int view = 0; view < 4; ++view)
        m_page.Call("IStartView", LiveUrl(view + 1), view);
    for (int view = 0; view < 4; ++view)
        ASSERT_TRUE(Plays(view, 2)) << view;

    ReturnWith(2);
    EXPECT_TRUE(WaitFor([&] { return HasEnded(2) && HasEnded(3); }));
    EXPECT_TRUE(Plays(0, 2) && Plays(1, 2));
    EXPECT_FALSE(HasEnded(0) || HasEnded(1));

    ReturnWith(8);
    m_page.Call("IStartView", LiveUrl(7), 2);
    EXPECT_TRUE(Plays(2, 2));
    EXPECT_TRUE(Plays(0, 2));
    ASSERT_EQ(m_page.CallInt("ITalkStart", TalkUrl(m_device)), 0);
    EXPECT_TRUE(WaitFor([&] { return !m_device.TalkPackets().empty(); }));
}

// An older device is asked for what its login lacks. Answers that come seconds late are waited for; a question that is
// never answered refuses the login, rather than giving the device an empty serial and made-up counts.
TEST_F(Recorder, AnOlderDeviceThatAnswersSlowlyPlaysAndOneThatLeavesAQuestionUnansweredIsRefused)
{
    constexpr int kSlowAnswerMs = 2500;
    m_device.Change([&](sim::Options& options) {
        options.extendedAbilities = false;
        options.answerDelayMs = kSlowAnswerMs;
    });
    m_page.Call("ISetConnection", m_device.Url());
    ASSERT_TRUE(m_page.Fires("ConnectState(4101)"));
    EXPECT_GE(m_device.Count(kInformation), 3u);
    m_page.Call("ICreatePanel", 1, 1, true);
    m_page.Call("IStartView", LiveUrl(), 0);
    EXPECT_TRUE(Plays(0, 1));

    sim::Device mute(sim::Options{.extendedAbilities = false}.Serve(1, m_clip));
    mute.Intercept([](const sim::Request& request) {
        const bool isSerialQuery = request.Command() == kInformation && request[8] == kSerialQuery;
        return isSerialQuery ? std::optional(sim::Bytes()) : std::nullopt;
    });
    Page other;
    other.Call("ISetConnection", mute.Url());
    other.Call("ICreatePanel", 1, 1, true);
    other.Call("IStartView", mute.Url("/mode=real&idc=1&ids=1"), 0);
    EXPECT_TRUE(other.Fires("ConnectState(4102)"));
    EXPECT_THAT(other.Events("ConnectState(4101)"), testing::IsEmpty());
    EXPECT_TRUE(WaitFor([&] { return other.CallInt("IGetState", 0) & kViewEnded; }));
    EXPECT_EQ(mute.LiveStreams(), 0u);
    EXPECT_FALSE(HasEnded(0));
}

// Devices that answer everything later than a talk waits for their word on its sub-link fail each talk after the full
// wait, again and again. Meanwhile a healthy device's keep-alives stay on time and its view plays, and no call of the
// page waits for a slow device: not even stopping and starting a view of one, whose sub-link its talk's open shares a
// lock with.
TEST_F(Recorder, SlowDevicesHoldUpNoOtherDevicesKeepAliveViewOrCall)
{
    constexpr int kSlowAnswerMs = 4500;
    constexpr int kSlowDevices = 3;
    constexpr auto kRun = 35s;
    constexpr int kLeastRounds = 8;
    // A stray draw may hold a round; a wait on the slow device holds round after round.
    constexpr int kRoundsPerHeldAtMost = 4;
    std::vector<std::unique_ptr<sim::Device>> slow;
    for (int i = 0; i < kSlowDevices; ++i)
        slow.push_back(
            std::make_unique<sim::Device>(sim::Options{.answerDelayMs = kSlowAnswerMs}.Serve(1, m_clip, m_clip)));

    m_page.Call("ICreatePanel", 4, 4, true);
    m_page.Call("IStartView", LiveUrl(), 0);
    m_page.Call("IStartView", slow[0]->Url("/mode=real&idc=1&ids=1"), 1);
    // The sub-stream has a login of its own.
    m_page.Call("IStartView", LiveUrl(1, 2), 2);
    ASSERT_TRUE(Plays(0, 2) && Plays(2, 2));
    ASSERT_TRUE(WaitFor([&] { return slow[0]->LiveStreams() == 1; }));
    const size_t loginsBefore = m_device.AcceptedLogins();
    const auto began = std::chrono::steady_clock::now();
    size_t binds = ServiceBinds(*slow[0]);
    for (const auto& device : slow)
        ASSERT_EQ(m_page.CallInt("ITalkStart", TalkUrl(*device)), 0);

    // Judged beside the page's pace for the same calls on the healthy device in the same rounds, which a busy machine
    // slows as well. A stop waits for a draw of its window under way, and a window's first draw after a start can take
    // seconds under load: so each round begins once both views show a picture, and each round is judged against the
    // healthy device's in the same round.
    std::vector<int> slowCallsMs;
    std::vector<int> healthyCallsMs;
    for (int round = 0; round < kLeastRounds || std::chrono::steady_clock::now() - began < kRun; ++round) {
        ASSERT_TRUE(WaitFor([&] { return ShowsAPicture(1) && ShowsAPicture(2); })) << "round " << round;
        const std::string slowView = slow[0]->Url("/mode=real&idc=1&ids=" + std::to_string(1 + round % 2));
        // A new talk, whose open waits for the device's word on its sub-link while the view stops and starts. The
        // first round's may join the open of the talk before.
        const int talkStopMs = m_page.MillisecondsOfCall("ITalkStop", TalkUrl(*slow[0]));
        const int talkStartMs = m_page.MillisecondsOfCall("ITalkStart", TalkUrl(*slow[0]));
        ASSERT_TRUE(WaitFor([&] { return ServiceBinds(*slow[0]) > binds; })) << "round " << round;
        binds = ServiceBinds(*slow[0]);
        slowCallsMs.push_back(std::max({talkStopMs, talkStartMs, m_page.MillisecondsOfCall("IStopView", 1),
                                        m_page.MillisecondsOfCall("IStartView", slowView, 1)}));
        healthyCallsMs.push_back(std::max(m_page.MillisecondsOfCall("IStopView", 2),
                                          m_page.MillisecondsOfCall("IStartView", LiveUrl(1, 1 + round % 2), 2)));
        EXPECT_TRUE(Plays(0, 2));
        std::this_thread::sleep_for(1s);
    }
    int heldRounds = 0;
    for (size_t round = 0; round < slowCallsMs.size(); ++round)
        heldRounds += slowCallsMs[round] >= healthyCallsMs[round] + kHeldAtMostMs;
    EXPECT_LE(heldRounds * kRoundsPerHeldAtMost, int(slowCallsMs.size()))
        << "the slow device's calls took " << testing::PrintToString(slowCallsMs) << " ms, the healthy one's "
        << testing::PrintToString(healthyCallsMs);
    const std::vector<sim::Request> keepAlives = m_device.Requests(kKeepAlive);
    EXPECT_GE(keepAlives.size(), size_t(kRun / 10s));
    EXPECT_LE(LongestGap(keepAlives), kLongestKeepAliveGap);
    EXPECT_EQ(m_device.AcceptedLogins(), loginsBefore);
    std::printf(
        "the slow device's calls took %s ms, the healthy one's %s, the longest keep-alive gap was %lld ms\n",
        testing::PrintToString(slowCallsMs).c_str(), testing::PrintToString(healthyCallsMs).c_str(),
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(LongestGap(keepAlives)).count()));
}

} // namespace
