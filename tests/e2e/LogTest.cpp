#include "cloud/CloudService.h"
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Text.h"

using namespace test;

namespace {

// Every page's log is checked for the passwords of its URLs as the page goes; these give names that hold what also
// stands between the parts of a URL.
TEST(Log, HoldsNoPasswordWhateverTheUserName)
{
    const ColourCameras cameras;
    sim::Options options;
    options.user = "vi/ew@e:r";
    options.password = "Smart-Secret-2";
    const sim::Device device(options.Serve(1, sim::LoadClip(ColourClip("red"), 160, 96)));
    const std::string deviceAt = "127.0.0.1:" + std::to_string(device.Port());

    const CloudService cloud(RigBinPath(""), device.Port());
    const Installation installation;
    cloud.Install(installation.Path(), "NpcMpiMonTsp.dll");

    Page page(installation.Path());
    page.Call("ICreatePanel", 4, 16, true);
    const char* const users[] = {"vie/wer", "a@b", "us:er", "a/b@c:d"};
    int view = 0;
    for (const std::string user : users) {
        const std::string password = "Pass-" + std::to_string(view) + "-Secret";
        page.KeepSecret(password);
        page.Call("IStartView", cameras.Url("/red", "rtsp://" + user + ":" + password + "@"), view++);
        page.Call("IStartView", "zuta://" + user + ":" + password + "@" + deviceAt + "/mode=real&idc=1&ids=1", view++);
    }
    const std::string cloudView = "/authen=admin&Device-Secret-7/cloudid=x/mode=real&idc=1&ids=1";
    page.Call("IStartView", "nimb://a@b:Cloud-Secret-9@cloud.test:88" + cloudView, view++);
    page.KeepSecret(options.password);
    page.Call("ICreateSmartSnap", view, "zuta://" + deviceAt + "/mode=smart&idc=1", options.user, options.password, 1);
    page.Call("ISmartSnapStart", view);
    EXPECT_TRUE(WaitFor([&] { return device.SmartSubscribers(0) == 1; }));
    // Each zuta view's login fails, and of the RTSP views only the one whose host is the server's gets so far.
    EXPECT_TRUE(WaitFor([&] { return CountOf(page.Log(), "Login Fail") >= std::size(users); }));
    EXPECT_TRUE(WaitFor([&] { return CountOf(page.Log(), "): OnStart.") > 0; }));
    EXPECT_TRUE(WaitFor([&] { return CountOf(page.Log(), "NIMB(") > 0; }));
}

} // namespace
