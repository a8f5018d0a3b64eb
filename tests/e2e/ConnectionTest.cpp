#include "e2e/Page.h"
#include "simdevice/Device.h"

using namespace test;

TEST(ConnectState, ThePageHearsItsFirstDeviceGoAndCome)
{
    sim::Device device;
    sim::Device other;
    Page page;
    // So that the login cannot end before the control listens.
    device.Stall(true);
    page.Call("ISetConnection", "no URL");
    page.Call("ISetConnection", device.Url());
    page.Call("ISetConnectionExt", other.Url(), "", "");
    device.Stall(false);
    ASSERT_TRUE(page.Fires("ConnectState(4101)"));

    device.Stop();
    ASSERT_TRUE(page.Fires("ConnectState(4102)"));
    EXPECT_THAT(page.Events("ConnectState(4103)"), testing::IsEmpty());
    device.Start();
    ASSERT_TRUE(page.Fires("ConnectState(4103)"));
    EXPECT_THAT(other.Connections(), testing::IsEmpty());

    page.Eval("destroyControl()");
    EXPECT_TRUE(WaitFor([&] { return device.OpenConnections() == 0; }));
}
