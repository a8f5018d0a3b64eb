/*
 * Checks the panel's small helpers one by one: the check for a slow stream, the placing of
 * pictures and side panels, snapshot folders, labels, font names and the user gesture. The stream
 * tests build packets with Video and move the test clock by hand through IsTooSlow, so they don't
 * wait. The gesture tests pass the time in as a number.
 */
#include "KXPanel/FontFamilies.h"
#include "KXPanel/Labels.h"
#include "KXPanel/NetworkCheck.h"
#include "KXPanel/PanelGeometry.h"
#include "KXPanel/SnapshotFolders.h"
#include "KXPanel/UserGesture.h"
#include "kxbase/KXPacket.h"
#include "support/Geometry.h"

#include <gtest/gtest.h>

namespace {

// The frame rate matters, as the number of packets expected in a window depends on it.
KXPtr<CPacket> Video(int width = 640)
{
    KXPtr<CPacket> packet = CPacket::Create(kFrameKey, kCodecH264, {});
    packet->SetFrameRate(25);
    packet->SetWidth(width);
    packet->SetHeight(360);
    return packet;
}

// Delivers that many packets, the last of them after the time is up, and gives the verdict.
bool IsTooSlow(NetworkCheck& check, int packets, int milliseconds = NetworkCheck::kDefaultWindowMs)
{
    // No verdict may come before the time is up. The audio packets go in to show that they don't
    // count; if they did, 211 would no longer be too few.
    for (int i = 1; i < packets; ++i) {
        EXPECT_FALSE(check.Count(*Video()));
        EXPECT_FALSE(check.Count(*CPacket::Create(kFrameAudio, kCodecG711A, {})));
    }
    os::AdvanceClock(milliseconds + 1);
    return check.Count(*Video());
}

} // namespace

TEST(NetworkCheck, ReportsEachWindowWithTooFewVideoPackets)
{
    NetworkCheck check;
    EXPECT_TRUE(IsTooSlow(check, 211));
    EXPECT_FALSE(IsTooSlow(check, 212));
    EXPECT_TRUE(IsTooSlow(check, 2));

    // The time is up and hardly a packet came, yet the changed width starts a new window instead
    // of giving a verdict.
    os::AdvanceClock(NetworkCheck::kDefaultWindowMs + 1);
    EXPECT_FALSE(check.Count(*Video(1280))) << "a new size starts a new window";
    EXPECT_EQ(check.StreamSize(), (KXSize{1280, 360}));
}

TEST(NetworkCheck, FollowsItsConfigurationUntilItIsReset)
{
    NetworkCheck check;
    EXPECT_FALSE(check.Count(*Video())) << "the stream runs before the page configures the check";
    // 25 frames a second for 4000 ms make 100, and 50 percent of that is the limit. The packet
    // counted before this call must not be carried over, or 49 would pass as 50.
    check.Configure(4000, 50);
    EXPECT_TRUE(IsTooSlow(check, 49, 4000));
    EXPECT_FALSE(IsTooSlow(check, 50, 4000));
    check.Reset();
    EXPECT_TRUE(check.StreamSize().IsEmpty());
    // Two packets in 4000 ms would be too slow under the old settings, so the reset has dropped
    // those as well.
    EXPECT_FALSE(IsTooSlow(check, 2, 4000));
}

TEST(PanelGeometry, FitsAndScales)
{
    // The width limits here: 1080 * 1280 / 3840 = 360, and (800 - 360) / 2 leaves 220 above. Small
    // pictures are enlarged in the same way.
    EXPECT_EQ(FitAspect({3840, 1080}, {1280, 800}), (KXRect{0, 220, 1280, 580}));
    EXPECT_EQ(FitAspect({3840, 1080}, {1280, 180}), (KXRect{320, 0, 960, 180}));
    EXPECT_EQ(FitAspect({500, 500}, {1280, 800}), (KXRect{240, 0, 1040, 800}));
    EXPECT_EQ(FitAspect({500, 500}, {400, 800}), (KXRect{0, 200, 400, 600}));
    // 33 * 50 / 100 is 16.5 and is cut to 16. A source with no width can't be scaled from, so the
    // point comes back unchanged.
    EXPECT_EQ(KX_ScalePoint({50, 33}, {100, 100}, {300, 50}), (KXPoint{150, 16}));
    EXPECT_EQ(KX_ScalePoint({50, 33}, {0, 100}, {300, 50}), (KXPoint{50, 33}));
}

TEST(PanelGeometry, KeepsAWideHoverBarInsideItsParent)
{
    // The bar is centred on the pane: its middle is 250, so 200 pixels reach from 150 to 350.
    // Around a middle of 52 it would start at -48 and is shifted to 0; around 748 it would end at
    // 848 and is shifted to 800.
    EXPECT_EQ(GetHoverBarRect({100, 50, 400, 200}, {200, 30}, 800, 2), (KXRect{150, 48, 350, 78}));
    EXPECT_EQ(GetHoverBarRect({2, 50, 102, 200}, {200, 30}, 800, 2).left, 0);
    EXPECT_EQ(GetHoverBarRect({698, 50, 798, 200}, {200, 30}, 800, 2).right, 800);
}

TEST(PanelGeometry, SharesTheAreaWithTheSidePanels)
{
    const SideLayout right = PlaceSidePanels(SidePlacement::RightStrip, {1000, 800}, 150, 200);
    EXPECT_EQ(right.video, (KXSize{850, 800}));
    // One pixel separates the strip from the video, and the strip keeps its full 150, ending at
    // 1001. The face column below gives up that pixel instead and is 199 wide.
    EXPECT_EQ(right.smartSnap, (KXRect{851, 0, 1001, 800}));
    EXPECT_EQ(right.faceComparison, KXRect());

    const SideLayout both = PlaceSidePanels(SidePlacement::BottomStripAndColumn, {1000, 800}, 150, 200);
    EXPECT_EQ(both.video, (KXSize{800, 650}));
    EXPECT_EQ(both.smartSnap, (KXRect{0, 651, 800, 801}));
    EXPECT_EQ(both.faceComparison, (KXRect{801, 0, 1000, 800}));
}

TEST(SnapshotFolders, AreSiblingsOfTheFaceFolder)
{
    const SnapshotFolders folders = SnapshotFolders::FromFaceFolder(R"(C:\faceSnap\a\faceSnap)").value();
    EXPECT_EQ(folders.face, R"(C:\faceSnap\a\faceSnap\)");
    // Every folder of that name in the path is replaced, not just the last. A path without one
    // gives the same folder for the other kinds too, and a path of 260 characters gives no
    // folders.
    EXPECT_EQ(folders.humanBody, R"(C:\humanBody\a\humanBody\)");
    EXPECT_EQ(folders.licensePlate, R"(C:\licensePlate\a\licensePlate\)");
    EXPECT_EQ(SnapshotFolders::FromFaceFolder(R"(D:\x\)")->vehicleShape, R"(D:\x\)");
    EXPECT_FALSE(SnapshotFolders::FromFaceFolder(std::string(260, 'a')));
    EXPECT_EQ(StripFileNameChars(R"(..\a/b:c*d?e"f<g>h|i)"), "..abcdefghi");
}

TEST(Labels, KeepWhatFitsTheirTable)
{
    CaptureLabels labels;
    // Index 31 is the last of 32. Text longer than 255 characters is cut and still counts as set.
    EXPECT_TRUE(labels.Set(31, std::wstring(300, L'x')));
    EXPECT_EQ(labels.Get(31), std::wstring(255, L'x'));
    EXPECT_FALSE(labels.Set(32, L"x"));
    EXPECT_FALSE(labels.Set(-1, L"x"));
    EXPECT_EQ(labels.Get(-1), L"");
}

// Windows names a family once for each of its character sets.
TEST(FontFamilies, AreListedOnceEachInTheSystemsOrderWithoutVerticalForms)
{
    FontFamilies families;
    for (const wchar_t* name :
         {L"Tahoma", L"Liberation Serif", L"@MS Gothic", L"Tahoma", L"", L"Liberation Serif", L"Tahoma", L"MS Gothic"})
        families.Add(name);
    // A name keeps the place where it first came. The form with @ is skipped without blocking the
    // plain MS Gothic that follows later.
    EXPECT_EQ(families.Joined(), L"Tahoma,Liberation Serif,MS Gothic");
    EXPECT_EQ(FontFamilies().Joined(), L"");
}

TEST(UserGesture, AnswersForOneStartWithinASecondOfTheInput)
{
    UserGesture gesture;
    EXPECT_FALSE(gesture.Take(5000)) << "no input yet";

    gesture.Note(5000);
    EXPECT_TRUE(gesture.Take(5000 + UserGesture::kLifetimeMs));
    EXPECT_FALSE(gesture.Take(5000 + UserGesture::kLifetimeMs)) << "one input starts one thing";

    gesture.Note(5000);
    EXPECT_FALSE(gesture.Take(5001 + UserGesture::kLifetimeMs)) << "too late";
    // 5002 is well within the lifetime, so this shows that the late attempt used up the input too.
    EXPECT_FALSE(gesture.Take(5002));

    gesture.Note(5000);
    gesture.Forget();
    EXPECT_FALSE(gesture.Take(5001)) << "what came before leaving no longer counts";

    gesture.Note(5000);
    EXPECT_FALSE(gesture.Take(4999)) << "a clock that went back";
}
