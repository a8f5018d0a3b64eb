// The demo's own page, as `./run demo` shows it, in whichever DLL the rig runs.
#include "e2e/Cameras.h"
#include "e2e/Page.h"

#include <cstdlib>

using namespace test;

TEST(Demo, ShowsEveryCameraInItsCellAndKeepsAScreenshot)
{
    const ColourCameras cameras;
    const std::vector<std::pair<std::string, Rgb>> shown{
        {"red", kRed}, {"lime", kLime}, {"blue", kBlue}, {"yellow", kYellow}};
    std::vector<std::string> arguments{WinePath(SourcePath("examples/demo.js"))};
    for (const auto& [colour, rgb] : shown)
        arguments.push_back(cameras.Camera(colour));
    WineHost host(RigBinPath("kxhost.exe"), arguments);

    std::string line;
    while (!(line = host.ReadLine()).starts_with("demo: ")) {
    }
    ASSERT_EQ(line, "demo: playing");

    // The page's panel is 1056 by 594 in four cells; each picture fills most of its own.
    constexpr int kCellArea = 528 * 297;
    for (const auto& [colour, rgb] : shown)
        EXPECT_TRUE(ScreenShows([&, expected = rgb](const Picture& picture) {
            return picture.Count(expected, {0, 0, picture.Width(), picture.Height()}) > kCellArea / 2;
        })) << colour;
    Screenshot().SavePng(SourcePath("build/screenshots/demo-" + std::string(std::getenv("TALMORA_PRESET")) + ".png"));
    host.Kill();
}
