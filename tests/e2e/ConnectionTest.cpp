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

TEST(ConnectState, ARefusedLoginIsToldOnceAndNotAsALogin)
{
    sim::Device device;
    const std::string url = device.Url();
    device.Change([](sim::Options& options) { options.password = "changed"; });
    Page page;
    page.Call("ISetConnection", url);
    ASSERT_TRUE(page.Fires("ConnectState(4102)"));
    EXPECT_TRUE(Stays([&] { return page.Events("ConnectState").size() == 1; }));
    EXPECT_EQ(device.Count(0x0A), 1u);
}

TEST(ConnectState, ALoginThatHasEndedBeforeThePageListensIsHeard)
{
    sim::Device device;
    Page page;
    page.Call("ICreatePanel", 1, 1, false);
    page.Call("IStartView", device.Url("/mode=real&idc=1&ids=1"), 0);
    ASSERT_TRUE(WaitFor([&] { return device.AcceptedLogins() == 1; }));
    page.Call("ISetConnection", device.Url());
    EXPECT_TRUE(page.Fires("ConnectState(4101)"));
    EXPECT_EQ(device.AcceptedLogins(), 1u);
}
