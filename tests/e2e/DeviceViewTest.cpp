/*
 * Checks live views of the simulated device from both ends: what frame numbers the screen shows,
 * and what logins, streams and connections the device counts.
 */
#include "e2e/DevicePage.h"

using namespace test;

namespace {

using DeviceView = DevicePage;

TEST_F(DeviceView, ViewsShareTheDevicesStreamAndTheLastOneLogsOut)
{
    m_page.Call("ICreatePanel", 4, 4, true);
    m_page.Call("IStartView", LiveUrl(), 0);
    m_page.Call("IStartView", LiveUrl(), 1);
    ASSERT_TRUE(ShowsFrameIn(m_page.Cell(0, 2), 0, 999));
    // If the first view shows 100, the second must reach 125 to 999, which a picture that stands
    // still would not do.
    EXPECT_TRUE(ShowsFrameIn(m_page.Cell(1, 2), FrameIn(m_page.Cell(0, 2)) + kRate, 999));
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
    EXPECT_EQ(m_device.Count(kMedia), 1u);

    m_page.Call("IStartView", LiveUrl(1, 2), 2);
    EXPECT_TRUE(ShowsFrameIn(m_page.Cell(2, 2), 0, 999));
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);

    m_page.Call("IStopView", -1);
    EXPECT_TRUE(WaitFor([this] { return m_device.OpenConnections() == 0; }));
}

// This takes the half minute that the library needs to log in again.
TEST_F(DeviceView, ThePictureReturnsAfterACutLink)
{
    m_page.Call("ICreatePanel", 1, 1, true);
    m_page.Call("IStartView", LiveUrl(), 0);
    const Area view = m_page.Screen();
    ASSERT_TRUE(ShowsFrameIn(view, 0, 999));

    m_device.CutLinks();
    ASSERT_TRUE(WaitFor([this] { return m_device.AcceptedLogins() == 2 && m_device.LiveStreams() == 1; }, 120s));
    EXPECT_TRUE(ShowsFrameIn(view, 0, 999));
    // The check above may still see the picture from before the cut; a frame number 25 higher
    // shows that new ones arrive.
    EXPECT_TRUE(ShowsFrameIn(view, FrameIn(view) + kRate, 999));
}

} // namespace
