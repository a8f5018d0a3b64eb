/*
 * Tests the control's alarm calls from a page: snapshots of cameras, the stored alarm document and
 * the alarm sound. A snapshot is asked for by script, borrows a view of the panel to play the
 * stream, and ends as a bitmap in the folder that the fixture has set. Each camera has a colour of
 * its own, so a bitmap's colour tells whose it is.
 */
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "support/Peer.h"

#include <filesystem>

using namespace test;

namespace {

constexpr int kJpg = 3;
constexpr int kCutFolder = 4;

class Alarm : public testing::Test {
protected:
    Alarm() { m_page.SetPath(WinePath(m_folder.Path()), kCutFolder); }
    // The folder goes with the fixture, so the setting must not go on naming it.
    ~Alarm() override { m_page.Call("ISetPath", "", kCutFolder); }

    std::string AlarmScript(const std::string& url) const
    {
        return "control.IAlarmSnapshot(" + Js(url) + "," + Js(kJpg) + "," + Js(kCutFolder) + ");";
    }

    // Waits for that many bitmaps, and names the colour of each.
    std::vector<std::string> Photographed(size_t count)
    {
        EXPECT_TRUE(WaitFor([&] { return m_folder.Files().size() >= count; }));
        // The answer comes from the thread that writes them.
        m_page.Eval("0");
        std::vector<std::string> colours;
        // Goes through all the files there are, not just the number waited for, so that a bitmap
        // too many fails the caller's comparison.
        for (const std::string& name : m_folder.Files()) {
            EXPECT_THAT(name, testing::EndsWith(".bmp"));
            EXPECT_THAT(ReadText(m_folder.Path(name)), testing::StartsWith("BM"));
            const Rgb colour = Picture::Load(m_folder.Path(name)).At({80, 48});
            colours.push_back(colour.IsNear(kBlue, kColourTolerance)     ? "blue"
                              : colour.IsNear(kYellow, kColourTolerance) ? "yellow"
                                                                         : "other");
        }
        return colours;
    }

    const ColourCameras m_cameras;
    const TempFolder m_folder;
    // Declared last and so destroyed first, while the cameras and the folder still exist.
    Page m_page;
};

} // namespace

TEST_F(Alarm, EachCameraIsPhotographedOnceInAnIdleViewWhileTheOthersPlay)
{
    m_page.Call("ICreatePanel", 1, 4, true);
    m_page.Call("IStartView", m_cameras.Camera("red"), 0);
    m_page.Call("IStartView", m_cameras.Camera("lime"), 2);
    ASSERT_TRUE(ScreenShows(m_page.Screen().Centre(), kRed));

    const std::string blue = AlarmScript(m_cameras.Camera("blue"));
    // Blue is asked for twice within one script, yet one bitmap of it is expected. Views 0 and 2
    // play, which leaves 1 and 3 for the alarms.
    m_page.Eval(blue + AlarmScript(m_cameras.Camera("yellow")) + blue);
    EXPECT_THAT(Photographed(2), testing::UnorderedElementsAre("blue", "yellow"));
    EXPECT_TRUE(m_page.Becomes("control.IGetState(1) | control.IGetState(3)", "0"));
    EXPECT_TRUE(Stays([&] { return m_folder.Files().size() == 2; }));

    m_page.Call("ISetSplitNum", 4);
    EXPECT_TRUE(ScreenShows(m_page.Cell(0, 2).Centre(), kRed));
    EXPECT_TRUE(ScreenShows(m_page.Cell(2, 2).Centre(), kLime));
    // Red, lime, blue and yellow make four; the repeated blue opened no session of its own.
    EXPECT_EQ(m_cameras.SessionsOpened(), 4);
}

TEST_F(Alarm, WaitsForAPanelAndGivesWayToThePage)
{
    // The page takes the only view, for the very same stream, as soon as the alarm has it.
    const std::string url = m_cameras.Camera("blue");
    // The alarm is raised before there is a panel, so it has to wait for the first ICreatePanel.
    m_page.Eval(AlarmScript(url) + "sleep(50); control.ICreatePanel(1, 1, true); sendMessage(control, 0x179B);" +
                "control.ICreatePanel(1, 1, true); sendMessage(control, 0x179B); sendMessage(control, 0x179B);" +
                "control.IStartView(" + Js(url) + ", 0)");
    ASSERT_TRUE(ScreenShows(m_page.Screen().Centre(), kBlue));
    EXPECT_TRUE(Stays([&] { return m_page.CallInt("IGetState", 0) != 0; }));

    // Stopping the page's stream frees the only view, and the alarm that gave way takes its
    // picture now.
    m_page.Call("IStopView", 0);
    EXPECT_THAT(Photographed(1), testing::ElementsAre("blue"));
}

TEST_F(Alarm, ACameraWithoutAPictureIsGivenUp)
{
    const Listener silent;
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(silent.Port()) + "/";
    m_page.Call("ICreatePanel", 1, 1, true);
    // The first two alarms bring no picture, one with a string of 260 characters and one with a
    // listener that stays silent. Yellow shows that the alarms behind them still get their turn.
    m_page.Eval(AlarmScript(m_cameras.Camera("blue", std::string(260, 'x'))) + AlarmScript(url) +
                AlarmScript(m_cameras.Camera("yellow")));
    EXPECT_THAT(Photographed(1), testing::ElementsAre("yellow"));

    // The page may close while the worker is busy.
    m_page.Eval(AlarmScript(url));
    EXPECT_TRUE(m_page.Becomes("control.IGetState(0) != 0"));
}

TEST(AlarmDocument, IsReplacedAndKeptInAnsi)
{
    Page page;
    const std::string path = page.Call("IGetAlarmPath");
    EXPECT_THAT(path, testing::EndsWith(R"(\LocalLow\Talmora\Sites\local\AlarmInfo.xml)"));
    EXPECT_EQ(page.Call("IGetAlarmInfo"), "");
    // The longer text goes first: if the second were written over it without cutting the file, the
    // tail would remain.
    page.Call("ISaveAlarmInfo", "<first and='longer'/>");
    page.Call("ISaveAlarmInfo", "<a>é\r\n</a>");
    EXPECT_EQ(ReadText(NativePath(path)), "<a>\xE9\r\n</a>");
    EXPECT_EQ(page.Call("IGetAlarmInfo"), "<a>é\r\n</a>");
}

TEST(AlarmSound, ComesFromTheFileBesideTheControl)
{
    const Installation installation;
    std::filesystem::copy_file(Clip("-f lavfi -i sine=f=1000:r=8000:d=1", "wav"), installation.Path("alarm.wav"));
    Page page(installation.Path());
    const Process speaker("exec parec -d speaker.monitor --format=s16le --rate=8000 --channels=1 --latency-msec=50");
    // The recorder may not be listening yet when the sound first plays, so it is played again
    // until a byte other than zero is recorded.
    EXPECT_TRUE(WaitFor([&] {
        page.Call("IPlayAlarmSound");
        return !Stays([&] { return speaker.Output().find_first_not_of('\0') == std::string::npos; });
    }));
}
