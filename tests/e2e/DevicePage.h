// A page and a simulated device whose video shows the number of each frame.
#pragma once

#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Clip.h"

namespace test {

class DevicePage : public testing::Test {
protected:
    enum Command : uint8_t { kMedia = 0x11, kSearch = 0xA5, kPlayBack = 0xC2, kSpeed = 0xCA, kPause = 0xCC };
    static constexpr int kRate = 25;
    static constexpr int kClipSeconds = 40;
    static constexpr sim::DateTime kStart{2024, 3, 5, 10, 0, 0};
    // IGetState's flag of a view whose play has ended.
    static constexpr int kViewEnded = 0x20;
    // A call that waited for a silent or slow device would hold the page until the control gives up on it: three
    // seconds at the soonest (a talk's sub-link), ten for a preview, a minute for a link. So a wait shows as seconds,
    // and each call is held to a second, which a moment's work (250 ms at most on an idle machine) stays below also on
    // a busy one.
    static constexpr int kHeldAtMostMs = 1000;

    void TearDown() override { EXPECT_THAT(m_device.Violations(), testing::IsEmpty()); }

    std::string LiveUrl(int idc = 1, int ids = 1) const;
    // Adds it to the device and gives its URL.
    std::string Add(const sim::Recording& recording);
    // A video that begins with frame 0, that many seconds after kStart.
    std::string AddVideo(int start, int seconds, int channel = 0, int kind = 0);
    // That many seconds after kStart, as the page counts time.
    int PageTime(int seconds);

    // The number of the frame that a view shows, or -1.
    static int FrameIn(const Picture& screen, Area view);
    static int FrameIn(Area view) { return FrameIn(Screenshot(), view); }
    static testing::AssertionResult ShowsFrameIn(Area view, int first, int last);
    // Waits until the picture stands still, and gives its number.
    static int StillFrameIn(Area view);

    // Ten black or white bars give the number of each frame, the lowest bit first, above a red stripe; a key frame
    // every second. The numbers begin at `first`.
    static std::string NumberedClip(int seconds, int first = 0, int width = 160, int height = 120);
    static sim::ClipPtr LoadNumberedClip(int seconds, int first = 0, int width = 160, int height = 120);

    const std::string m_clipPath = NumberedClip(kClipSeconds);
    const sim::ClipPtr m_clip = sim::LoadClip(m_clipPath, 160, 120);
    sim::Device m_device{sim::Options().Serve(4, m_clip, m_clip)};
    Page m_page;
};

} // namespace test
