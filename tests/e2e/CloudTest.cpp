#include "cloud/CloudService.h"
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "simdevice/Device.h"

namespace test {
namespace {

// The control finds the stand-ins as DLLs beside itself.
void ShowBothCloudServices(const std::function<void(Page&)>& expectVideo)
{
    const sim::Device device(sim::Options().Serve(1, sim::LoadClip(ColourClip("red"), 160, 96)));
    const CloudService cloud(RigBinPath(""), device.Port());
    const Installation installation;
    cloud.Install(installation.Path(), "NpcMpiMonTsp.dll");
    cloud.Install(installation.Path(), "MRVCloud.dll");
    {
        Page page(installation.Path());
        page.KeepSecret("secret");
        page.Call("ICreatePanel", 4, 4, true);
        page.Call("IStartView",
                  "nimb://owner:Cloud-Key@cloud.test:88/authen=admin&secret/cloudid=a/mode=real&idc=1&ids=1", 0);
        page.Call(
            "IStartView",
            "mrvs://cloud.test:443/authen=admin&secret/cloudid=b/ap=1/OEM=[maker]APPType=[pc]/mode=real&idc=1&ids=1",
            1);
        EXPECT_TRUE(WaitFor([&] { return device.LiveStreams() == 2; })) << page.Log();
        expectVideo(page);
    }
    EXPECT_THAT(cloud.Calls("AddPort"), testing::UnorderedElementsAre("AddPort a 1 0 20000", "AddPort b 0 0 20000"));
    EXPECT_THAT(cloud.Calls("DelPort"), testing::ElementsAre("DelPort", "DelPort"));
    EXPECT_THAT(cloud.Calls(), testing::IsSupersetOf({"Destroy", "UnInit"}));
}

TEST(CloudView, ShowsLiveVideoThroughBothLibraries)
{
    ShowBothCloudServices([](Page& page) {
        EXPECT_TRUE(ScreenShows(page.Cell(0, 2).Centre(), kRed));
        EXPECT_TRUE(ScreenShows(page.Cell(1, 2).Centre(), kRed));
    });
}

// Only in 32 bits does the calling convention matter.
TEST(Smoke32, CallsBothCloudLibraries)
{
    ShowBothCloudServices([](Page&) {});
}

} // namespace
} // namespace test
