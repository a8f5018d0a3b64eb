#include "e2e/DevicePage.h"

#include <filesystem>

using namespace test;

namespace {

constexpr int kSynchronised = 0x40000;
constexpr int kPaused = 0x40;

class Playback : public DevicePage {
protected:
    // Pause, step, seek, speed and direction, on a view that has begun to play kClipSeconds from kStart on.
    void Steer(Area view)
    {
        ASSERT_TRUE(ShowsFrameIn(view, 0, 15 * kRate));
        m_page.Call("IPlaybackPause", 0);
        const int paused = StillFrameIn(view);
        EXPECT_NEAR(m_page.CallInt("IPlaybackGetTime", 0), PageTime(paused / kRate), 1);
        for (int step = 1; step <= 2; ++step) {
            m_page.Call("IPlaybackStep", 0);
            ASSERT_TRUE(ShowsFrameIn(view, paused + step, paused + step));
        }
        EXPECT_EQ(StillFrameIn(view), paused + 2);

        // Slowly, so that no time that a test may take to look brings the picture there by itself.
        m_page.Call("IPlaybackSpeed", 0, -8);
        m_page.Call("IPlaybackResume", 0);
        m_page.Call("IPlaybackSeekTime", 0, PageTime(30));
        ASSERT_TRUE(ShowsFrameIn(view, 30 * kRate, 33 * kRate));

        m_page.Call("IPlaybackSpeed", 0, 2);
        EXPECT_EQ(m_page.CallInt("ISetPlaybackMode", 0, -1), 1);
        EXPECT_TRUE(ShowsFrameIn(view, 0, 26 * kRate));
        EXPECT_EQ(m_page.CallInt("ISetPlaybackMode", 0, 1), 1);
    }

    // The "filer" URL of a local copy.
    std::string CopyToDisk(const std::string& url, const std::string& name)
    {
        const std::string folder = WinePath(m_folder.Path());
        m_page.AgreeToFolder(folder);
        m_page.Call("IDownLoadFile", url, "filew://local/type=rec&format=kvr&pathname=" + folder + "&filename=" + name,
                    "", "", "");
        EXPECT_TRUE(m_page.Becomes("control.IDownloadGetProgress(-1).indexOf('state:50,error:0,')", "0"));
        return "filer://local/type=rec&format=kvr&filename=" + WinePath(m_folder.Path(name));
    }

    // In the open dialog, so that the page may play it.
    void Choose(const std::string& name) { m_page.Choose(WinePath(m_folder.Path(name))); }

    TempFolder m_folder;
};

TEST_F(Playback, SteersARecordingOnTheDevice)
{
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    m_page.Call("ICreatePanel", 1, 1, false);
    m_page.Call("IStartViewFile", 0, AddVideo(0, kClipSeconds, 2, 1));
    m_page.Call("IPlaybackSeekTime", 0, PageTime(0));
    Steer(m_page.Screen());

    // The device is told to pause once enough frames are waiting.
    m_page.Call("IPlaybackSeekTime", 0, PageTime(2));
    m_page.Call("IPlaybackPause", 0);
    m_page.Call("IPlaybackSpeed", 0, 8);
    EXPECT_TRUE(WaitFor([this] { return m_device.Count(kPause) > 0; }));

    const auto sent = [this](uint8_t command, size_t offset, uint8_t value) {
        const std::vector<sim::Request> requests = m_device.Requests(command);
        return std::any_of(requests.begin(), requests.end(), [&](const auto& other) { return other[offset] == value; });
    };
    EXPECT_TRUE(sent(kPlayBack, 15, 30)) << "the second to seek to";
    EXPECT_TRUE(sent(kSpeed, 20, 0xFF)) << "backward";
    EXPECT_TRUE(sent(kSpeed, 21, 2)) << "twice as fast";
}

TEST_F(Playback, ARecordingOnTheDeviceEndsWhereTheDeviceEndsIt)
{
    m_page.Call("ICreatePanel", 1, 1, false);
    // As long as the clip: its last frame is 40 ms before the end of the file.
    m_page.Call("IStartViewFile", 0, AddVideo(0, kClipSeconds, 2, 1));
    m_page.Call("IPlaybackSeekTime", 0, PageTime(kClipSeconds - 2));
    EXPECT_TRUE(m_page.Becomes("(control.IGetState(0) & " + std::to_string(kViewEnded) + ") != 0"));
}

TEST_F(Playback, ARecordingThatTheDeviceHasNothingOfEndsAsAtItsEnd)
{
    m_device.Change([](sim::Options& options) { options.playsNothing = true; });
    m_page.Call("ICreatePanel", 1, 1, false);
    m_page.Call("IStartViewFile", 0, AddVideo(0, kClipSeconds, 2, 1));
    m_page.Call("IPlaybackSeekTime", 0, PageTime(0));
    EXPECT_TRUE(m_page.Becomes("(control.IGetState(0) & " + std::to_string(kViewEnded) + ") != 0"));
    EXPECT_EQ(m_device.Count(kPlayBack), 1u) << "ended, not started again";
}

TEST_F(Playback, SteersALocalRecording)
{
    EXPECT_EQ(m_page.Call("IGetFileTime", 0), "");
    const std::string file = CopyToDisk(AddVideo(0, kClipSeconds), "copy.kvr");
    std::filesystem::copy_file(m_folder.Path("copy.kvr"), m_folder.Path("planted.kvr"));
    m_page.Call("ICreatePanel", 1, 1, false);
    m_page.Call("IPlayFile", 0, "filer://local/type=rec&format=kvr&filename=" + WinePath(m_folder.Path("planted.kvr")));
    EXPECT_EQ(m_page.Call("IGetFileTime", 0), "") << "a file that neither the control made nor the user chose";
    // What the control downloaded for the site plays without a choice.
    m_page.Call("IPlayFile", 0, file);
    EXPECT_THAT(m_page.Call("IGetFileTime", 0), testing::MatchesRegex("2024-3-5-10-0-0,2024-3-5-10-0-(39|40)"));
    EXPECT_EQ(m_page.Call("IGetFileTime", 1), "");
    Steer(m_page.Screen());

    m_page.Call("IPlaybackSpeed", 0, -8);
    m_page.Call("ISetPlaybackPos", 0, 0.875);
    EXPECT_TRUE(ShowsFrameIn(m_page.Screen(), 34 * kRate, 38 * kRate));
    EXPECT_NEAR(m_page.CallDouble("IGetPlaybackPos", 0), 0.9, 0.06);
}

TEST_F(Playback, PlaysAListInTheOrderOfItsTimes)
{
    const std::string later = AddVideo(60, 3);
    const std::string earlier = AddVideo(0, 1);
    m_page.Call("ICreatePanel", 1, 1, false);
    EXPECT_EQ(m_page.CallInt("ISetPlaybackMode", 0, -1), 0);
    EXPECT_EQ(m_page.Eval("control.IPlaybackGetTime(0) == new Date(1999, 10, 30).getTime() / 1000"), "true");

    m_page.Call("IStartViewFile", 0, later + ",," + earlier);
    m_page.Call("IStartViewFile", 0, ",");
    m_page.Call("IPlaybackSeekTime", 0, PageTime(0));
    ASSERT_TRUE(m_page.Becomes("control.IPlaybackGetTime(0) >= " + Js(PageTime(61))));
    const std::vector<sim::Request> plays = m_device.Requests(kPlayBack);
    EXPECT_EQ(plays.front()[14], 0) << "the minute";
    EXPECT_EQ(plays.back()[14], 1);
}

TEST_F(Playback, PlaysEveryLocalRecordingOfAListInTimeOrderWhateverOrderItIsGivenIn)
{
    // The frames of each recording count from its own hundred, and the second has a larger picture.
    std::vector<std::string> files;
    for (const int part : {0, 1, 2}) {
        const int size = part == 1 ? 2 : 1;
        const std::string url = Add({.start = kStart.Plus(10 * part),
                                     .clip = LoadNumberedClip(2, 100 * part, 160 * size, 120 * size),
                                     .seconds = 2});
        files.push_back(CopyToDisk(url, "part" + std::to_string(part) + ".kvr"));
        Choose("part" + std::to_string(part) + ".kvr");
    }
    m_page.Call("ICreatePanel", 1, 1, false);
    const Area view = m_page.Screen();
    // The first picture of a panel waits for its renderer to be made, which under emulation outlasts a recording.
    m_page.Call("IPlayFile", 0, files[2]);
    ASSERT_TRUE(ScreenShows([&](const Picture& screen) { return FrameIn(screen, view) >= 0; }));

    std::vector<int> order = {0, 1, 2};
    do {
        m_page.Call("IStopView", 0);
        ASSERT_TRUE(ScreenShows([&](const Picture& screen) { return FrameIn(screen, view) < 0; }));
        m_page.Call("IPlayFile", 0, files[order[0]] + "," + files[order[1]] + "," + files[order[2]]);
        // Which recording is on show, each time that it changes.
        std::vector<int> shown;
        EXPECT_TRUE(ScreenShows([&](const Picture& screen) {
            const int frame = FrameIn(screen, view);
            if (frame >= 0 && (shown.empty() || shown.back() != frame / 100))
                shown.push_back(frame / 100);
            return frame >= 240;
        })) << order[0]
            << order[1] << order[2];
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 2})) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
}

// The late view's recording comes at half its speed, so a view that played by itself would leave the other a second
// behind for every two that it plays; synchronised, the early one waits, and leads by the half second or so that the
// clock runs on between two looks at the slower view. Each view draws its pictures by itself, and on a busy machine one
// may lag the other by a second while they play; standing still, each shows where its player stands.
TEST_F(Playback, SynchronisedViewsShowTheSameMoment)
{
    constexpr int kPlayedSeconds = 4;
    m_page.Call("ICreatePanel", 4, 4, false);
    m_page.Call("IStartViewFile", 0, AddVideo(0, kClipSeconds, 0));
    m_page.Call("IStartViewFile", 1,
                Add({.channel = 1,
                     .start = kStart.Plus(10),
                     .clip = m_clip,
                     .seconds = kClipSeconds,
                     .pace = sim::Pace::HalfSpeed}));
    const Area early = m_page.Cell(0, 2), late = m_page.Cell(1, 2);
    const auto expectTheSameMomentAfterPlaying = [&](int second) {
        EXPECT_TRUE(ShowsFrameIn(late, (second - 10 + kPlayedSeconds) * kRate, kClipSeconds * kRate));
        m_page.Call("IPlaybackPause", -1);
        EXPECT_EQ(m_page.CallInt("IGetSyncState") & (kSynchronised | kPaused), kSynchronised | kPaused);
        EXPECT_NEAR(StillFrameIn(early) - StillFrameIn(late), 10 * kRate, 2 * kRate) << "from " << second;
    };

    m_page.Call("IStartSync", PageTime(12));
    EXPECT_EQ(m_page.CallInt("IGetSyncState") & (kSynchronised | kPaused), kSynchronised);
    expectTheSameMomentAfterPlaying(12);
    m_page.Call("IPlaybackResume", -1);
    EXPECT_EQ(m_page.CallInt("IGetSyncState") & (kSynchronised | kPaused), kSynchronised);

    // A seek of every view ends the pause.
    m_page.Call("IPlaybackSeekTime", -1, PageTime(28));
    expectTheSameMomentAfterPlaying(28);
    m_page.Call("IStopSync");
    EXPECT_EQ(m_page.CallInt("IGetSyncState") & kSynchronised, 0);
}

} // namespace
