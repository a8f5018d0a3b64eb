// A device that takes connections and then says nothing holds up no call of the page, and no other device.
#include "e2e/DevicePage.h"
#include "support/Text.h"

using namespace test;

namespace {

constexpr int kDownloadEnded = 50;
constexpr int kTimeout = -2;
// The panel of nine views, and the frames of its clip.
constexpr int kColumns = 3;
constexpr int kLastFrame = 999;

class SilentDevice : public DevicePage {
protected:
    // Logs in with a view of the main stream, and silences the device once the view shows its picture. A stop waits
    // for its window's draw under way, and a window's first draw takes seconds on a busy machine: so only a wait for
    // the device can hold a later stop.
    void Silence(bool live)
    {
        m_page.Call("ICreatePanel", 9, 9, live);
        m_page.Call("IStartView", LiveUrl(), 0);
        ASSERT_TRUE(WaitFor([this] { return m_device.LiveStreams() == 1; }));
        ASSERT_TRUE(ShowsFrameIn(m_page.Cell(0, kColumns), 0, kLastFrame));
        m_device.Stall(true);
    }

    struct Round {
        // From the first start until each view of the other device shows a picture.
        std::chrono::steady_clock::duration took;
        int longestCallMs = 0;
    };
    // Views of the other device start, show their pictures and stop, after the script has run.
    Round ViewsOf(sim::Device& other, const std::string& before = "")
    {
        const auto url = [&](int idc, int ids) {
            return other.Url("/mode=real&idc=" + std::to_string(idc) + "&ids=" + std::to_string(ids));
        };
        const std::pair<int, int> streams[] = {{1, 1}, {1, 2}, {2, 2}};
        constexpr int kFirstView = 2;
        Round round;
        const auto began = std::chrono::steady_clock::now();
        if (!before.empty())
            m_page.Eval(before);
        for (int view = kFirstView; const auto& [idc, ids] : streams)
            round.longestCallMs =
                std::max(round.longestCallMs, m_page.MillisecondsOfCall("IStartView", url(idc, ids), view++));
        for (int view = kFirstView; view < kFirstView + int(std::size(streams)); ++view)
            EXPECT_TRUE(ShowsFrameIn(m_page.Cell(view, 3), 0, 999)) << view;
        round.took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(other.LiveStreams(), std::size(streams));
        for (int view = kFirstView; view < kFirstView + int(std::size(streams)); ++view) {
            round.longestCallMs = std::max(round.longestCallMs, m_page.MillisecondsOfCall("IStopView", view));
            // So that the next round's pictures are its own.
            const Area cell = m_page.Cell(view, 3);
            EXPECT_TRUE(ScreenShows([&](const Picture& screen) { return FrameIn(screen, cell) < 0; })) << view;
        }
        EXPECT_TRUE(WaitFor([&] { return other.LiveStreams() == 0; }));
        return round;
    }
};

// The link is given up after a minute without a word from the device.
TEST_F(SilentDevice, LiveViewsStartAtOnceAndThePageHearsOfTheLostLink)
{
    m_page.Call("ISetConnection", LiveUrl());
    Silence(true);
    ASSERT_TRUE(m_page.Fires("ConnectState(4101)"));
    EXPECT_LT(m_page.MillisecondsOfCall("IStartView", LiveUrl(1, 2), 1), kHeldAtMostMs);
    EXPECT_LT(m_page.MillisecondsOfCall("IStartView", LiveUrl(2, 1), 2), kHeldAtMostMs);
    EXPECT_LT(m_page.MillisecondsOfCall("IStartView", LiveUrl(2, 2), 3), kHeldAtMostMs);
    EXPECT_TRUE(WaitFor([this] { return !m_page.Events("ConnectState(4102)").empty(); }, 120s));
    EXPECT_LT(m_page.MillisecondsOfCall("IStartView", LiveUrl(3, 2), 4), kHeldAtMostMs);
    EXPECT_LT(m_page.MillisecondsOfCall("IStopView", -1), kHeldAtMostMs);
}

TEST_F(SilentDevice, PlaybackAndSeekReturnAtOnceAndThePlayFailsAfterwards)
{
    const std::string recording = AddVideo(0, 30);
    Silence(false);
    EXPECT_LT(m_page.MillisecondsOfCall("IStartViewFile", 1, recording), kHeldAtMostMs);
    EXPECT_LT(m_page.MillisecondsOfCall("IPlaybackSeekTime", 1, PageTime(10)), kHeldAtMostMs);
    EXPECT_EQ(m_page.CallInt("IGetState", 1) & kViewEnded, 0);
    // The page sees the view end.
    EXPECT_TRUE(WaitFor([this] { return m_page.CallInt("IGetState", 1) & kViewEnded; }));
    EXPECT_NE(m_page.Log().find("SDK_PlayBackByTime failed"), std::string::npos);
    EXPECT_LT(m_page.MillisecondsOfCall("IStopView", -1), kHeldAtMostMs);
}

// A preview gives up after ten seconds, and its download then tells the page how it ends. One that ends within them,
// whatever the error, frees the slot.
TEST_F(SilentDevice, APicturePreviewReturnsAtOnceAndTellsOfAPictureThatCannotCome)
{
    const std::string jpeg = ReadText(Clip("-f lavfi -i testsrc2=s=160x120 -frames:v 1", "jpg"));
    const std::string picture = Add({.start = kStart, .jpeg = sim::ToBytes(jpeg)});
    m_device.Stall(true);
    EXPECT_LT(m_page.MillisecondsOfCall("IDownloadPicturePreview", picture), kHeldAtMostMs);
    const std::string timedOut =
        "state:" + std::to_string(kDownloadEnded) + ",error:" + std::to_string(kTimeout) + ",progress:100,";
    EXPECT_TRUE(WaitFor([&] { return m_page.Call("IDownloadGetProgress", -1).starts_with(timedOut); }));

    m_device.Stop();
    EXPECT_LT(m_page.MillisecondsOfCall("IDownloadPicturePreview", picture), kHeldAtMostMs);
    EXPECT_TRUE(m_page.Call("IDownloadGetProgress", -1).starts_with("state:"));
    EXPECT_TRUE(m_page.Becomes("control.IDownloadGetProgress(-1)", ""));
}

// The talk's sub-link is given up after three seconds.
TEST_F(SilentDevice, ATalkStartsAtOnceAndGivesUpOnADeviceThatNeverOpensIt)
{
    const std::string talk = m_device.Url("/talk/idc=1");
    Silence(true);
    EXPECT_LT(m_page.MillisecondsOf("talked = control.ITalkStart(" + Js(talk) + ")"), kHeldAtMostMs);
    EXPECT_EQ(m_page.Eval("talked"), "0");
    EXPECT_TRUE(WaitFor([this] { return m_page.Log().find("SDK_StartTalk failed") != std::string::npos; }));
    EXPECT_LT(m_page.MillisecondsOfCall("ITalkStop", talk), kHeldAtMostMs);
}

// The device never accepts the firmware, and the start gives up after half a minute.
TEST_F(SilentDevice, AnUpgradeStartsAtOnceAndFailsWhenTheDeviceNeverTakesIt)
{
    constexpr int kStarted = 3;
    constexpr int kFailed = 0;
    const TempFolder folder;
    WriteBytes(folder.Path("firmware.bin"), sim::Bytes(5000, 0x55));
    const std::string firmware = WinePath(folder.Path("firmware.bin"));
    ASSERT_EQ(m_page.Choose(firmware), firmware);
    m_page.Call("IDeviceOpen", m_device.Url());
    ASSERT_TRUE(WaitFor([this] { return m_device.AcceptedLogins() == 1; }));
    m_device.Stall(true);

    EXPECT_LT(m_page.MillisecondsOfCall("IStartUpgrade", firmware), kHeldAtMostMs);
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), kStarted);
    EXPECT_TRUE(m_page.Becomes("control.IUpgradeGetStatus()", std::to_string(kFailed)));
    EXPECT_LT(m_page.MillisecondsOfCall("IDeviceClose"), kHeldAtMostMs);
}

// The same calls and pictures on another device, first by themselves and then just after a view of this device's
// sub-stream has started while the device is silent. A busy machine slows both rounds alike; a wait for the silent
// device's login, which it gives up after twenty seconds, would make the second round that much longer.
TEST_F(SilentDevice, ViewsOfAnotherDeviceStartPlayAndStopAtTheirUsualSpeed)
{
    constexpr auto kLoginWait = 20s;
    m_page.Call("ICreatePanel", 9, 9, true);
    m_page.Call("IStartView", LiveUrl(), 0);
    ASSERT_TRUE(WaitFor([this] { return m_device.LiveStreams() == 1; }));
    sim::Device other(sim::Options().Serve(2, m_clip, m_clip));

    const Round alone = ViewsOf(other);
    m_device.Stall(true);
    const Round beside = ViewsOf(other, "control.IStartView(" + Js(LiveUrl(1, 2)) + ", 1)");
    std::cout << "by themselves " << Seconds(alone.took) << ", longest call " << alone.longestCallMs
              << " ms; beside the silent device " << Seconds(beside.took) << ", " << beside.longestCallMs << " ms\n";
    EXPECT_LT(beside.took, alone.took + kLoginWait / 2) << "by themselves " << Seconds(alone.took);
    EXPECT_LT(beside.longestCallMs, alone.longestCallMs + kHeldAtMostMs)
        << "by themselves " << alone.longestCallMs << " ms";
}

} // namespace
