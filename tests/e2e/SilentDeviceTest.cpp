// A device that takes connections and then says nothing holds up no call of the page, and no other device.
#include "e2e/DevicePage.h"

using namespace test;

namespace {

// A call that waited for the silent device would hold the page until the control gives up on it: three seconds at
// the soonest (a talk's sub-link), ten for a preview, a minute for a link. So a wait shows as seconds, and each call
// is held to a second, which a moment's work (250 ms at most on an idle machine) stays below also on a busy one.
constexpr int kHeldAtMostMs = 1000;
constexpr int kDownloadEnded = 50;
constexpr int kTimeout = -2;
// IGetState's flag of a view whose play has ended.
constexpr int kViewEnded = 0x20;

class SilentDevice : public DevicePage {
protected:
    // Logs in with a view of the main stream, and then silences the device.
    void Silence(bool live)
    {
        m_page.Call("ICreatePanel", 9, 9, live);
        m_page.Call("IStartView", LiveUrl(), 0);
        ASSERT_TRUE(WaitFor([this] { return m_device.LiveStreams() == 1; }));
        m_device.Stall(true);
    }

    // How long the script held the page.
    int MillisecondsOf(const std::string& script)
    {
        return std::stoi(m_page.Eval("var began = new Date().getTime(); " + script + "; new Date().getTime() - began"));
    }

    template <class... Values>
    int MillisecondsOfCall(const std::string& method, const Values&... values)
    {
        std::string arguments;
        ((arguments += (arguments.empty() ? "" : ",") + Js(values)), ...);
        return MillisecondsOf("control." + method + "(" + arguments + ")");
    }
};

// The link is given up after a minute without a word from the device.
TEST_F(SilentDevice, LiveViewsStartAtOnceAndThePageHearsOfTheLostLink)
{
    m_page.Call("ISetConnection", LiveUrl());
    Silence(true);
    ASSERT_TRUE(m_page.Fires("ConnectState(4101)"));
    EXPECT_LT(MillisecondsOfCall("IStartView", LiveUrl(1, 2), 1), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IStartView", LiveUrl(2, 1), 2), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IStartView", LiveUrl(2, 2), 3), kHeldAtMostMs);
    EXPECT_TRUE(WaitFor([this] { return !m_page.Events("ConnectState(4102)").empty(); }, 120s));
    EXPECT_LT(MillisecondsOfCall("IStartView", LiveUrl(3, 2), 4), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IStopView", -1), kHeldAtMostMs);
}

TEST_F(SilentDevice, PlaybackAndSeekReturnAtOnceAndThePlayFailsAfterwards)
{
    const std::string recording = AddVideo(0, 30);
    Silence(false);
    EXPECT_LT(MillisecondsOfCall("IStartViewFile", 1, recording), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IPlaybackSeekTime", 1, PageTime(10)), kHeldAtMostMs);
    EXPECT_EQ(m_page.CallInt("IGetState", 1) & kViewEnded, 0);
    // The page sees the view end.
    EXPECT_TRUE(WaitFor([this] { return m_page.CallInt("IGetState", 1) & kViewEnded; }));
    EXPECT_NE(m_page.Log().find("SDK_PlayBackByTime failed"), std::string::npos);
    EXPECT_LT(MillisecondsOfCall("IStopView", -1), kHeldAtMostMs);
}

// A preview gives up after ten seconds, and its download then tells the page how it ends. One that ends within them,
// whatever the error, frees the slot.
TEST_F(SilentDevice, APicturePreviewReturnsAtOnceAndTellsOfAPictureThatCannotCome)
{
    const std::string jpeg = ReadText(Clip("-f lavfi -i testsrc2=s=160x120 -frames:v 1", "jpg"));
    const std::string picture = Add({.start = kStart, .jpeg = sim::ToBytes(jpeg)});
    m_device.Stall(true);
    EXPECT_LT(MillisecondsOfCall("IDownloadPicturePreview", picture), kHeldAtMostMs);
    const std::string timedOut =
        "state:" + std::to_string(kDownloadEnded) + ",error:" + std::to_string(kTimeout) + ",progress:100,";
    EXPECT_TRUE(WaitFor([&] { return m_page.Call("IDownloadGetProgress", -1).starts_with(timedOut); }));

    m_device.Stop();
    EXPECT_LT(MillisecondsOfCall("IDownloadPicturePreview", picture), kHeldAtMostMs);
    EXPECT_TRUE(m_page.Call("IDownloadGetProgress", -1).starts_with("state:"));
    EXPECT_TRUE(m_page.Becomes("control.IDownloadGetProgress(-1)", ""));
}

// The talk's sub-link is given up after three seconds.
TEST_F(SilentDevice, ATalkStartsAtOnceAndGivesUpOnADeviceThatNeverOpensIt)
{
    const std::string talk = m_device.Url("/talk/idc=1");
    Silence(true);
    EXPECT_LT(MillisecondsOf("talked = control.ITalkStart(" + Js(talk) + ")"), kHeldAtMostMs);
    EXPECT_EQ(m_page.Eval("talked"), "0");
    EXPECT_TRUE(WaitFor([this] { return m_page.Log().find("SDK_StartTalk failed") != std::string::npos; }));
    EXPECT_LT(MillisecondsOfCall("ITalkStop", talk), kHeldAtMostMs);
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

    EXPECT_LT(MillisecondsOfCall("IStartUpgrade", firmware), kHeldAtMostMs);
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), kStarted);
    EXPECT_TRUE(m_page.Becomes("control.IUpgradeGetStatus()", std::to_string(kFailed)));
    EXPECT_LT(MillisecondsOfCall("IDeviceClose"), kHeldAtMostMs);
}

TEST_F(SilentDevice, ViewsOfAnotherDeviceStartPlayAndStopAtTheirUsualSpeed)
{
    Silence(true);
    sim::Device other(sim::Options().Serve(2, m_clip, m_clip));
    const auto began = std::chrono::steady_clock::now();
    m_page.Call("IStartView", LiveUrl(1, 2), 1);
    const auto otherUrl = [&](int idc, int ids) {
        return other.Url("/mode=real&idc=" + std::to_string(idc) + "&ids=" + std::to_string(ids));
    };

    EXPECT_LT(MillisecondsOfCall("IStartView", otherUrl(1, 1), 2), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IStartView", otherUrl(1, 2), 3), kHeldAtMostMs);
    EXPECT_LT(MillisecondsOfCall("IStartView", otherUrl(2, 2), 4), kHeldAtMostMs);
    for (int view = 2; view <= 4; ++view)
        EXPECT_TRUE(ShowsFrameIn(m_page.Cell(view, 3), 0, 999)) << view;
    // As long as a first picture takes, not as long as the silent device's sub-stream waits for its login.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
    EXPECT_EQ(other.LiveStreams(), 3u);
    for (int view = 2; view <= 4; ++view)
        EXPECT_LT(MillisecondsOfCall("IStopView", view), kHeldAtMostMs);
    EXPECT_TRUE(WaitFor([&] { return other.LiveStreams() == 0; }));
}

} // namespace
