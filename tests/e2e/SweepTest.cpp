// Any page may call any method with anything, at any time.
#include "e2e/Cameras.h"
#include "e2e/Page.h"

#include <filesystem>
#include <iterator>

using namespace test;

namespace {

constexpr size_t kMethodCount = 218;
// Thousands of calls are too many for one test, so each takes a share of the methods.
constexpr size_t kShares = 4;

class Sweep : public testing::TestWithParam<size_t> {
protected:
    // The sweep has stored folders.
    ~Sweep() override { std::filesystem::remove_all(NativePath(m_alarmPath.substr(0, m_alarmPath.rfind('\\')))); }

    // `prepare` is the script that restores, before each method, the state to be tried.
    void SweepMethods(const std::string& prepare = "")
    {
        m_page.Eval(ReadText(SourcePath("tests/e2e/sweep.js")));
        std::istringstream listing(m_page.Eval("listMethods(control)"));
        std::vector<std::string> methods(std::istream_iterator<std::string>(listing), {});
        ASSERT_EQ(methods.size(), kMethodCount);
        // Last, as the others are to meet the panel of the test, or none.
        std::stable_partition(methods.begin(), methods.end(),
                              [](auto& it) { return !it.starts_with("ICreatePanel:"); });

        for (size_t index = GetParam(); index < methods.size(); index += kShares)
            EXPECT_EQ(m_page.Eval(prepare + "; sweep(" + Js(methods[index]) + ")"), "");
    }

    const Installation m_installation;
    Page m_page{m_installation.Path()};
    const std::string m_alarmPath = m_page.Call("IGetAlarmPath");
};

} // namespace

TEST_P(Sweep, TakesAnythingBeforeThereIsAPanel)
{
    SweepMethods();
}

TEST_P(Sweep, TakesAnythingWhileAViewPlays)
{
    const RtspServer server(ColourStream("/red", "red"));
    m_page.Call("ICreatePanel", 4, 4, true);
    m_page.Eval("function play() { control.IStartView(" + Js(server.Url("/red")) + ", 0); }");
    m_page.Eval("play()");
    ASSERT_TRUE(ScreenShows(m_page.Cell(0, 2).Centre(), kRed));
    SweepMethods("control.ISetSize(320, 240); if (!(control.IGetState(0) & 0x10)) play()");

    // The control is still of use.
    m_page.Eval("control.IDeleteSmartSnapPanel(); control.IDeleteFaceComparisonPanel(); control.ISetSize(320, 240);"
                "control.ICreatePanel(1, 1, true); play()");
    EXPECT_TRUE(ScreenShows(m_page.Screen().Centre(), kRed));
}

TEST_P(Sweep, TakesAnythingOnAPlaybackPanel)
{
    m_page.Call("ICreatePanel", 4, 4, false);
    SweepMethods();
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, Sweep, testing::Range(size_t(0), kShares));
