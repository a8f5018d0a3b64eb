#include "e2e/DevicePage.h"

#include <utility>

namespace test {

std::string DevicePage::LiveUrl(int idc, int ids) const
{
    return m_device.Url("/mode=real&idc=" + std::to_string(idc) + "&ids=" + std::to_string(ids));
}

std::string DevicePage::Add(const sim::Recording& recording)
{
    size_t index = 0;
    m_device.Change([&](sim::Options& options) {
        index = options.recordings.size();
        options.recordings.push_back(recording);
    });
    return m_device.Url((recording.clip ? "/mode=file&type=rec&filename=" : "/mode=file&type=pic&idx=7&filename=") +
                        m_device.Descriptor(index));
}

std::string DevicePage::AddVideo(int start, int seconds, int channel, int kind)
{
    return Add({.channel = channel, .start = kStart.Plus(start), .clip = m_clip, .seconds = seconds, .kind = kind});
}

int DevicePage::PageTime(int seconds)
{
    return std::stoi(m_page.Eval("new Date(2024, 2, 5, 10, 0, 0).getTime() / 1000")) + seconds;
}

std::string DevicePage::NumberedClip(int seconds, int first, int width, int height)
{
    const std::string number = first == 0 ? "N" : "(N+" + std::to_string(first) + ")";
    return Clip("-f lavfi -i \"color=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=25:d=" +
                    std::to_string(seconds) + ",format=yuv420p,geq=lum='if(lt(Y,H*2/3),16+219*mod(floor(" + number +
                    "/pow(2,floor(X*10/W))),2),81)':cb='if(lt(Y,H/3),128,90)':cr='if(lt(Y,H/3),128,240)',"
                    "noise=c0s=4:c0f=t\" -c:v libx264 -g 25 -bf 0 -sc_threshold 0 -b:v 200k",
                "h264");
}

sim::ClipPtr DevicePage::LoadNumberedClip(int seconds, int first, int width, int height)
{
    return sim::LoadClip(NumberedClip(seconds, first, width, height), width, height);
}

int DevicePage::FrameIn(const Picture& screen, Area view)
{
    constexpr int kBars = 10;
    if (!screen.At(view.At(0.5, 0.8)).IsNear({255, 0, 0}, 64))
        return -1;
    int number = 0;
    for (int bar = 0; bar < kBars; ++bar)
        number |= (screen.At(view.At((bar + 0.5) / kBars, 0.4)).green > 128) << bar;
    return number;
}

testing::AssertionResult DevicePage::ShowsFrameIn(Area view, int first, int last)
{
    int shown = -1;
    testing::AssertionResult result = ScreenShows([&](const Picture& screen) {
        shown = FrameIn(screen, view);
        return shown >= first && shown <= last;
    });
    return result << " (frame " << shown << ")";
}

int DevicePage::StillFrameIn(Area view)
{
    int shown = -1;
    EXPECT_TRUE(WaitFor([&] {
        shown = FrameIn(view);
        return shown >= 0 && Stays([&] { return FrameIn(view) == shown; }, 700ms) && FrameIn(view) == shown;
    }));
    return shown;
}

} // namespace test
