#include "KXPanel/captures/SideLayout.h"
#include "KXPanel/captures/win/MRVFaceComparisionPanel.h"
#include "KXPanel/captures/win/MRVSmartSnapPanel.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "plugin/control/SiteShare.h"
#include "plugin/flat/PanelFunctions.h"
#include "plugin/flat/SmartFunctions.h"
#include "support/Crowd.h"
#include "support/SmartPackets.h"
#include "support/Wait.h"
#include "support/win/TopWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kRounds = 200;
// Fewer rounds when they take longer, as under emulation.
constexpr auto kLongest = std::chrono::seconds(20);
// How often a control looks at its panels in a round, handling its window's messages in between.
constexpr int kLooks = 6;
// The video panel goes to full screen once in so many rounds, taking the other control's side panels along.
constexpr int kFullScreenEvery = 50;
constexpr test::Area kOwnerArea{0, 0, 400, 300};
constexpr test::Area kLinkerArea{420, 0, 400, 300};
constexpr int kStripHeight = 80;
constexpr int kListWidth = 120;

// What other threads have sent or posted to this thread's windows.
void HandleMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

struct ForeignCount {
    DWORD thread = GetCurrentThreadId();
    int foreign = 0;
};

BOOL CALLBACK CountIfForeign(HWND child, LPARAM param)
{
    auto& count = *reinterpret_cast<ForeignCount*>(param);
    count.foreign += GetWindowThreadProcessId(child, nullptr) != count.thread;
    return TRUE;
}

// The windows under this one that another thread has made: the owner could not destroy them.
int ForeignWindowsUnder(HWND window)
{
    ForeignCount count;
    EnumChildWindows(window, &CountIfForeign, reinterpret_cast<LPARAM>(&count));
    return count.foreign;
}

// A human shape with its picture, which the video panel's threads put on the strip.
KXPtr<IKXSmartFrame> Capture(int id)
{
    using namespace test::smart;
    const std::string picture = Item(kPicture, JpegFrame("not decoded", 64, 48));
    return IKXSmartFrame::Create(Packet({Section(kHumans, {Object(id, {0, 0, 4096, 4096}, {picture})})}).Get());
}

} // namespace

// A host runs two pages of one site on two threads. One page's control makes and deletes its side panels, round after
// round, while the other's links its video panel to them, colours it, lays it out, has captures
// drawn and goes to full screen.
TEST(SiteShareLinks, AVideoPanelOnAnotherThreadNeverUsesASidePanelThatItsControlHasDeleted)
{
    const PageSite site = PageSite::OfUrl(L"https://two-threads.example/");
    std::atomic<int> rounds = 0;
    // The round whose side panels are on offer, and the last that the other control has linked.
    std::atomic<int> offered = -1;
    std::atomic<int> linked = -1;
    int foreignWindows = 0;
    int leftWindows = 0;
    const test::Watchdog watchdog;
    test::Together({
        [&] {
            // However this ends, the other control stops too.
            const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int>*)> last(
                &rounds, [](auto* done) { *done = kRounds; });
            const test::TopWindow top(kOwnerArea);
            const auto end = std::chrono::steady_clock::now() + test::CrowdTime(kLongest);
            for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < end; ++round) {
                IMRVSmartSnapPanel* strip = nullptr;
                IMRVFaceComparisionPanel* list = nullptr;
                const SmartSnapStyle style{.mode = kSnapRow, .labels = KXSiteLabels(site)};
                ASSERT_EQ(KXCore_SmartSnapPanelCreate(&strip, top.Child(), nullptr, 4, kStripHeight, 0, style), kOk);
                ASSERT_EQ(KXCore_FaceComparisonPanelCreate(&list, top.Child(), nullptr, kListWidth, 3), kOk);
                offered = round;
                ASSERT_EQ(KXAddSidePanel(site, strip), 0);
                ASSERT_EQ(KXAddSidePanel(site, list), 0);
                // Then deleted while the other control uses them.
                ASSERT_TRUE(test::WaitFor([&] { return linked == round; }));
                for (int look = 0; look < kLooks; ++look) {
                    HandleMessages();
                    std::this_thread::yield();
                }
                foreignWindows += ForeignWindowsUnder(top.Child());
                KXForgetSidePanel(strip);
                KXCore_SmartSnapPanelDestroy(strip);
                KXForgetSidePanel(list);
                KXCore_FaceComparisonPanelDestroy(list);
                leftWindows += GetWindow(top.Child(), GW_CHILD) != nullptr;
                ++rounds;
            }
        },
        [&] {
            const test::TopWindow top(kLinkerArea);
            IMRVVideoPanel* video = nullptr;
            ASSERT_EQ(KXCore_PanelCreate(&video, top.Child(), 4, 4, true), kOk);
            const KXPtr<IKXSmartFrame> capture = Capture(1);
            int fullScreenRound = -1;
            while (rounds < kRounds) {
                KXWithFaceComparisonPanel(site, 0, [&](IMRVFaceComparisionPanel& list) {
                    KXCore_PanelLinkFaceComparisonPanel(video, &list);
                });
                // Under the claim, the strip is that of the round on offer.
                KXWithSmartSnapPanel(site, 0, [&](IMRVSmartSnapPanel& strip) {
                    if (KXCore_PanelLinkSmartSnapPanel(video, &strip) == kOk)
                        linked = offered.load();
                });
                if (const int round = linked; round % kFullScreenEvery == 0 && round != fullScreenRound) {
                    fullScreenRound = round;
                    video->SetFullScreen(true);
                    HandleMessages();
                    video->SetFullScreen(false);
                }
                for (int look = 0; look < kLooks; ++look) {
                    video->SetColor(RGB(look, 0, 0), RGB(0, look, 0), RGB(0, 0, look));
                    video->SetSize(kLinkerArea.width - look, kLinkerArea.height);
                    video->Captures().Take(*capture, SmartKind::HumanShape, "", {});
                    HandleMessages();
                }
                HandleMessages();
            }
            KXCore_PanelDestroy(video);
        },
    });

    EXPECT_EQ(foreignWindows, 0);
    EXPECT_EQ(leftWindows, 0);
}
