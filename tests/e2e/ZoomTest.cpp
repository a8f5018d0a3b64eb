/*
 * Plays simulated cameras with pictures of flat colours, and judges zoom, magnifier, inset window
 * and fisheye marks by the colours seen on the screen. Most points are fractions of a view, so a
 * colour at a point tells which part of the picture has come to lie there. The fixture's Open sets
 * up the panel and waits for channel 1 to be seen before a test uses the mouse. ScreenShows stands
 * between the steps, as a click or drag depends on what the one before has brought about.
 */
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Packets.h"
#include "support/SmartPackets.h"

using namespace test;

namespace {

class Zoom : public testing::Test {
protected:
    static std::shared_ptr<sim::Clip> ClipOf(const std::string& source)
    {
        // At 25 frames a second, a key frame every 5 frames gives a decoder a place to start every
        // 0.2 seconds.
        return sim::LoadClip(Clip("-f lavfi -i " + source + " -c:v libx264 -g 5 -bf 0", "h264"), 160, 120);
    }

    // Channel 1 is lime on its left half and blue on its right. Channel 2 is red, and says that it looks at the middle
    // of a fisheye picture.
    static sim::Options Cameras()
    {
        constexpr int kPointSection = 22;
        const std::string middle = smart::Number(0, 4) + smart::Number(4096, 2) + smart::Number(4096, 2);
        const auto red = ClipOf("color=red:s=160x120:r=25:d=1");
        red->smart = {sim::ToBytes(smart::Payload({{kPointSection, {smart::Padded(middle, 32)}}}))};

        sim::Options options;
        options.Serve(2, ClipOf("color=blue:s=160x120:r=25:d=1,drawbox=w=80:h=120:c=lime:t=fill"));
        // Channels count from 1 in a URL and from 0 here, so index 1 is channel 2.
        options.channels[1].streams[0] = red;
        return options;
    }

    std::string Url(int channel) const { return m_device.Url("/mode=real&idc=" + std::to_string(channel) + "&ids=1"); }

    Area Open(int count)
    {
        m_page.Call("ICreatePanel", count, count, true);
        m_page.Call("ISetSize", 640, 480);
        m_page.Call("IStartView", Url(1), 0);
        const Area view = count == 1 ? m_page.Screen() : m_page.Cell(0, 2);
        EXPECT_TRUE(ScreenShows(view.At(0.6, 0.5), kBlue));
        return view;
    }

    static void Turn(Point at, Mouse::Button wheel, int turns)
    {
        for (int turn = 0; turn < turns; ++turn)
            Mouse::Click(at, wheel);
    }

    // The device is declared first and so destroyed last, and outlives the page that plays from
    // it.
    sim::Device m_device{Cameras()};
    Page m_page;
};

TEST_F(Zoom, TheWheelZoomsAndADragPansUntilTheZoomIsSwitchedOff)
{
    const Area view = Open(1);
    m_page.Call("IZoom", 0, 1);
    EXPECT_EQ(m_page.CallInt("IZoomState", 0), 1);
    Mouse::Click(view.At(0.01, 0.5));
    Turn(view.At(0.01, 0.5), Mouse::WheelUp, 10);
    // Unzoomed, this point is blue. If the point under the pointer stays put, the border passes it
    // at a zoom of (0.85 - 0.01) / (0.5 - 0.01), about 1.7.
    EXPECT_TRUE(ScreenShows(view.At(0.85, 0.5), kLime));
    Mouse::Drag(view.At(0.9, 0.5), view.At(0.1, 0.5));
    // This point is lime both unzoomed and before the drag, so only the pan can turn it blue.
    EXPECT_TRUE(ScreenShows(view.At(0.3, 0.5), kBlue));

    m_page.Call("IZoom", 0, 0);
    // Lime and blue this close to either side of the middle show that the border is back where it
    // was.
    EXPECT_TRUE(ScreenShows(view.At(0.45, 0.5), kLime));
    EXPECT_TRUE(ScreenShows(view.At(0.55, 0.5), kBlue));

    m_page.Call("IStartDraw", 0, 0);
    m_page.Call("IZoom", 0, 1);
    EXPECT_EQ(m_page.CallInt("IZoomState", 0), 0);
}

TEST_F(Zoom, TheMagnifierShowsTheWholePictureAndItsFrameZoomsTheView)
{
    const Area view = Open(1);
    // A quarter of the 640 by 480 view each way, in its lower right corner: 480 + 160 = 640 and
    // 360 + 120 = 480.
    const Area magnifier{view.x + 480, view.y + 360, 160, 120};
    m_page.Call("ISetZoomView", 0);
    EXPECT_EQ(m_page.CallInt("IGetZoomView"), 0);
    ASSERT_TRUE(ScreenShows(magnifier.At(0.25, 0.5), kLime));

    // The dragged frame lies wholly in the blue half, so the view turns blue even at its left
    // edge.
    Mouse::Drag(magnifier.At(0.6, 0.2), magnifier.At(0.9, 0.8));
    EXPECT_TRUE(ScreenShows(view.At(0.1, 0.5), kBlue));
    // The dragged rectangle is 48 by 72 pixels, so an outline one pixel wide has about 240 of
    // them.
    EXPECT_TRUE(ScreenShows([&](const Picture& screen) { return screen.Count({255, 0, 0}, magnifier) > 200; }));
    EXPECT_TRUE(ScreenShows(magnifier.At(0.25, 0.5), kLime));
    Turn(view.Centre(), Mouse::WheelDown, 16);
    EXPECT_TRUE(ScreenShows(view.At(0.03, 0.5), kLime));
    Mouse::Click(magnifier.Centre(), Mouse::Right);
    EXPECT_TRUE(ScreenShows(view.At(0.45, 0.5), kLime));

    // It keeps its view, and shows what plays there next.
    m_page.Call("IStopView", 0);
    EXPECT_EQ(m_page.CallInt("IGetZoomView"), 0);
    EXPECT_TRUE(ScreenShows(magnifier.At(0.25, 0.5), kIdle));
    m_page.Call("IStartView", Url(1), 0);
    EXPECT_TRUE(ScreenShows(magnifier.At(0.25, 0.5), kLime));
    EXPECT_EQ(m_page.CallInt("IGetZoomView"), 0);
}

TEST_F(Zoom, TheMagnifierShowsEachRecordingThatItsViewPlays)
{
    const TempFolder folder;
    // The magnifier shows the left half where the view shows the right.
    const auto recording = [&](const std::string& left, const std::string& right) {
        const std::string clip =
            Clip("-f lavfi -i color=" + right + ":s=160x120:r=25:d=10,drawbox=w=80:h=120:c=" + left +
                     ":t=fill -c:v libx264 -g 25 -bf 0",
                 "h264");
        const std::string path = WinePath(folder.Path(left + ".kvr"));
        WriteText(folder.Path(left + ".kvr"), Frames(VideoPackets(clip)));
        // Chosen in the open dialog, so that the page may play it.
        m_page.Choose(path);
        return "filer://local/type=rec&format=kvr&filename=" + path;
    };
    // The two recordings share no colour, so a picture left over from the first cannot pass for
    // the second.
    const std::tuple<std::string, Rgb> recordings[] = {{recording("red", "yellow"), kRed},
                                                       {recording("lime", "blue"), kLime}};
    m_page.Call("ICreatePanel", 1, 1, false);
    m_page.Call("ISetSize", 640, 480);
    const Area view = m_page.Screen();
    const Area magnifier{view.x + 480, view.y + 360, 160, 120};
    m_page.Call("ISetZoomView", 0);

    for (const auto& [url, shown] : recordings) {
        m_page.Call("IPlayFile", 0, url);
        EXPECT_TRUE(ScreenShows(magnifier.At(0.25, 0.5), shown)) << url;
        EXPECT_EQ(m_page.CallInt("IGetZoomView"), 0) << url;
    }
}

TEST_F(Zoom, ASecondStreamPlaysInAWindowThatIsMovedResizedAndDeleted)
{
    const Area view = Open(1);
    m_page.Call("ICreatePIP", 0, 1.5, 2);
    ASSERT_TRUE(ScreenShows(view.At(0.9, 0.9), kIdle));
    m_page.Call("IPIPStart", 0, Url(2), "", "", "");
    ASSERT_TRUE(ScreenShows(view.At(0.9, 0.9), kRed));

    // The window covers the last quarter of the view each way. Taken at its centre, it moves by
    // 0.75 of the view, 480 and 360 pixels, into the upper left corner.
    Mouse::Drag(view.At(0.875, 0.875), view.At(0.125, 0.125));
    EXPECT_TRUE(ScreenShows(view.At(0.1, 0.1), kRed));
    EXPECT_TRUE(ScreenShows(view.At(0.9, 0.9), kBlue));
    // This takes the window 3 pixels inside its lower right corner at (160, 120) and pulls it to
    // 320 by 240.
    Mouse::Drag({view.x + 157, view.y + 117}, {view.x + 317, view.y + 237});
    EXPECT_TRUE(ScreenShows(view.At(0.45, 0.45), kRed));
    m_page.Call("ISetSize", 960, 480);
    // The area still has the old size, so the point is at 0.7 * 640 = 448. That is outside the
    // former 320 pixels, but inside half of the new width, 480.
    EXPECT_TRUE(ScreenShows(view.At(0.7, 0.45), kRed));

    m_page.Call("IPIPStop", 0);
    EXPECT_TRUE(ScreenShows(view.At(0.1, 0.1), kIdle));
    m_page.Call("IDeletePIP", 0);
    EXPECT_TRUE(ScreenShows(view.At(0.1, 0.1), kLime));
    EXPECT_TRUE(WaitFor([this] { return m_device.LiveStreams() == 1; }));
}

TEST_F(Zoom, AFisheyeViewMarksWhereALinkedStreamLooksUntilThatStops)
{
    const Area view = Open(4);
    m_page.Call("IStartView", Url(2), 3);
    m_page.Call("IEnableShowSmart", 3, 1);
    m_page.Call("IFisheyeLinkView", 0, 0, 0);
    m_page.Call("IFisheyeLinkView", 3, 0, 2);
    const Area box{view.Centre().x - 20, view.Centre().y - 20, 40, 40};
    // The update is asked for again at each look at the screen, so a mark that is not ready at
    // first is still found.
    ASSERT_TRUE(ScreenShows([&](const Picture& screen) {
        m_page.Call("IFisheyeUpdateView", 3);
        return screen.Count(kYellow, box) > 100;
    }));

    m_page.Call("IStopView", 3);
    Mouse::Click(view.At(0.9, 0.1));
    // The count takes in the whole view, so a mark that had only moved would fail it.
    EXPECT_TRUE(ScreenShows([&](const Picture& screen) { return screen.Count(kYellow, view) == 0; }));
}

} // namespace
