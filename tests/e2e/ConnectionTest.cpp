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

// Controls of two sites in one process: each device login uses the keys of the control that asked for it, and only
// equal keys share one.
TEST(ConnectState, EachControlLogsInWithItsOwnKeys)
{
    sim::Device device;
    Page page(RigBinPath(""), "https://nvr.example/index.html");
    page.KeepSecret("first-key");
    page.KeepSecret("second-key");
    page.Eval("var other = record(createControl(0, 0, 200, 100, '', 'http://attacker.example:8080/', 'moniker'), "
              "'other.')");
    page.Call("ISetConnectionExt", device.Url(), "first-key", "second-key");
    ASSERT_TRUE(page.Fires("ConnectState(4101)"));
    page.Call("ICreatePanel", 1, 1, false);
    page.Call("IViewSetKey", 0, "first-key", "second-key", "");
    page.Call("IStartView", device.Url("/mode=real&idc=1&ids=1"), 0);
    ASSERT_TRUE(WaitFor([&] { return device.LiveStreams() == 1; }));
    EXPECT_EQ(device.AcceptedLogins(), 1u);

    // As a page names a device without keys.
    page.Eval("other.IDeviceOpen(" + Js(device.Url()) + ")");
    page.Eval("other.ISetConnection(" + Js(device.Url()) + ")");
    ASSERT_TRUE(page.Fires("other.ConnectState(4101)"));
    EXPECT_EQ(device.AcceptedLogins(), 2u);

    device.Stop();
    ASSERT_TRUE(page.Fires("ConnectState(4102)") && page.Fires("other.ConnectState(4102)"));
    device.Start();
    ASSERT_TRUE(page.Fires("ConnectState(4103)") && page.Fires("other.ConnectState(4103)"));
    EXPECT_EQ(device.AcceptedLogins(), 4u);
    ASSERT_TRUE(WaitFor([&] { return device.LiveStreams() == 1; }));

    // The other control's login goes with it, and the page's view plays on.
    page.Eval("destroyControl(other)");
    EXPECT_TRUE(WaitFor([&] { return device.OpenConnections(sim::Role::Main) == 1; }));
    EXPECT_TRUE(Stays([&] { return device.LiveStreams() == 1; }));
}

namespace {

// The first of the device's logins that is still open, by the order of their links.
std::optional<int> FirstOpenLogin(const sim::Device& device)
{
    for (const sim::Connection& link : device.Connections()) {
        if (link.role == sim::Role::Main && link.open)
            return link.id;
    }
    return std::nullopt;
}

} // namespace

// Views of one URL in controls of two sites: each plays from the login of its own keys, and only equal keys share one
// stream.
TEST(ConnectState, ViewsOfOneUrlPlayFromTheLoginOfTheirOwnKeys)
{
    sim::Device device;
    const std::string url = device.Url("/mode=real&idc=1&ids=1");
    Page page(RigBinPath(""), "https://nvr.example/index.html");
    page.KeepSecret("first-key");
    page.KeepSecret("second-key");
    page.Eval("var other = record(createControl(0, 0, 200, 100, '', 'http://attacker.example:8080/', 'moniker'), "
              "'other.')");
    page.Call("ICreatePanel", 1, 1, false);
    page.Call("IViewSetKey", 0, "first-key", "second-key", "");
    page.Call("IStartView", url, 0);
    ASSERT_TRUE(WaitFor([&] { return device.LiveStreams() == 1; }));
    const std::optional<int> ownLogin = FirstOpenLogin(device);

    // As a page opens the same URL without keys.
    page.Eval("other.ICreatePanel(1, 1, false)");
    page.Eval("other.IStartView(" + Js(url) + ", 0)");
    ASSERT_TRUE(WaitFor([&] { return device.LiveStreams() == 2; })) << page.Log();
    EXPECT_EQ(device.OpenConnections(sim::Role::Main), 2u);
    page.Eval("other.IStopView(0)");
    ASSERT_TRUE(WaitFor([&] { return device.OpenConnections(sim::Role::Main) == 1; }));
    EXPECT_TRUE(Stays([&] { return device.LiveStreams() == 1; }));
    EXPECT_EQ(FirstOpenLogin(device), ownLogin);

    // With equal keys, one stream of one login.
    const size_t logins = device.AcceptedLogins();
    page.Eval("other.IViewSetKey(0, 'first-key', 'second-key', '')");
    page.Eval("other.IStartView(" + Js(url) + ", 0)");
    EXPECT_TRUE(Stays([&] { return device.LiveStreams() == 1; }));
    EXPECT_EQ(device.AcceptedLogins(), logins);
    EXPECT_EQ(FirstOpenLogin(device), ownLogin);
    // The other view holds it.
    page.Call("IStopView", 0);
    EXPECT_TRUE(Stays([&] { return device.LiveStreams() == 1; }));
    EXPECT_EQ(device.AcceptedLogins(), logins);
}
