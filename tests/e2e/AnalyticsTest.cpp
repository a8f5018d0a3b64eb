/*
 * Sends made-up smart packets from a simulated device and checks what the control shows, saves and
 * reports to its page. The fixture has a video control, which receives the stream, above a second
 * control for the strip of capture tiles; a test links the two, starts the stream and then sends
 * sections. Captures carry plain pictures of different colours, so a pixel tells which one a tile
 * shows. The tests outside the fixture cover lines drawn over video, strips without a stream, and
 * odd arguments.
 */
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/SmartPackets.h"

#include <algorithm>
#include <filesystem>

using namespace test;
using namespace test::smart;
using testing::ElementsAre;

namespace {

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kCyan{0, 255, 255};
constexpr Rgb kWhite{255, 255, 255}, kGrey{128, 128, 128}, kEmptyTile{0x31, 0x31, 0x31};

// Called again for the same colour wherever a result is compared byte by byte, so equal arguments
// have to give an equal file.
std::string JpegPath(const std::string& colour)
{
    return Clip("-f lavfi -i color=" + colour + ":s=64x48 -frames:v 1", "jpg");
}

std::string Jpeg(int type, const std::string& colour)
{
    return Item(type, JpegFrame(ReadText(JpegPath(colour)), 64, 48));
}

std::string Base64(const std::string& colour)
{
    const TempFolder temp;
    // Without line breaks, by -w0, as the text is compared whole with what the control hands to
    // the page.
    test::Run("base64 -w0 " + JpegPath(colour) + " > " + temp.Path("text"));
    return ReadText(temp.Path("text"));
}

sim::Bytes BytesOf(const std::vector<Section>& sections)
{
    const std::string payload = Payload(sections);
    return {payload.begin(), payload.end()};
}

// Square and grey, with a yellow stripe down it whose middle is at a quarter of the width.
std::shared_ptr<sim::Clip> StripedClip()
{
    // The box covers columns 60 to 67, so its middle is at 64 of 256. No B-frames are made, which
    // keeps the frames in the order in which they are shown.
    return sim::LoadClip(
        Clip("-f lavfi -i color=gray:s=256x256:r=25:d=1,drawbox=60:0:8:256:yellow:fill -c:v libx264 -bf 0", "h264"),
        256, 256);
}

// The first two texts become part of a saved file's name, the last two are reported in the events.
const std::string kNames = Item(kTexts, Texts("Cam1", "Door", "North"));

// The whole scene that captures in the same packet belong to. Its grey picture is saved beside
// theirs under a name ending in _YT.
Section WholePicture()
{
    return {kFrame, {Jpeg(kPicture, "gray"), Item(kTexts, Texts("Site", "Hall"))}};
}

// A video panel with a smart stream, and below it a second control for the side panel.
class Captures : public testing::Test {
protected:
    Captures()
    {
        // The second control begins at y = 110, below the 100 rows of the first, so neither covers
        // the other on the screen. With ability 15 faces, humans, vehicles and plates are all
        // taken; a test below sets 3, and humans are then ignored.
        page.Eval(R"(moveControl(control, 0, 0, 400, 100); var side = record(createControl(0, 110, 500, 120));
                     control.ICreatePanel(1, 1, true); control.ISetSmartAbility(0, 15))");
        page.KeepSecret("secret");
    }

    void StartStream()
    {
        const std::string uri = "zuta://127.0.0.1:" + std::to_string(device.Port()) + "/mode=smart&idc=1";
        page.Call("ICreateSmartSnap", 0, uri, "admin", "secret", 1);
        page.Call("ISmartSnapStart", 0);
        // A packet sent before the device has its subscriber would reach nobody. A failed ASSERT
        // leaves just this function, so the calling test goes on.
        ASSERT_TRUE(WaitFor([&] { return device.SmartSubscribers(0) == 1; }));
    }

    // A red face and a blue one by turns, one every 5 ms.
    void Flood()
    {
        device.Change([](sim::Options& options) {
            options.smartIntervalMs = 5;
            for (const char* colour : {"red", "blue"})
                options.channels[0].smart.push_back(
                    {BytesOf({Section(kFaces, {Object(1, {}, {Jpeg(kPicture, colour)})})})});
        });
    }

    // The strip's number, returned by the inner call, is what the video control gets linked to.
    void LinkRow() { page.Eval("control.IVideoPanelLinkSmartSnapPanel(side.ICreateSmartSnapPanel(10, 1, 1))"); }
    void Send(const std::vector<Section>& sections) { device.SendSmart(0, {BytesOf(sections), 64, 48}); }

    // Five fit in the row.
    Area Tile(int index)
    {
        const Area strip = page.Screen("side");
        // Tiles are 87 wide and 16 apart. The fifth starts at 4 * 103 = 412 and ends at 499,
        // within the control's 500.
        return {strip.x + index * 103, strip.y, 87, 120};
    }

    // The boxes are within the control.
    static testing::AssertionResult ShowsTexts(Area control, const std::vector<Area>& boxes)
    {
        // Counts nearly white pixels and does not read the words: more than 15 in a box pass for
        // text. One screenshot has to satisfy all the boxes.
        return ScreenShows([&](const Picture& screen) {
            return std::all_of(boxes.begin(), boxes.end(), [&](Area box) {
                return screen.Count(kWhite, {control.x + box.x, control.y + box.y, box.width, box.height}, 90) > 15;
            });
        });
    }

    sim::Device device{sim::Options().Serve(1, StripedClip())};
    const TempFolder folder;
    // Comes after the device and the folder, so it is closed before either of them goes.
    Page page;
};

// What a page may be held by a call that waits for nothing.
constexpr int kMomentMs = 250;

// The picture that an empty snapshot tile shows, in grey.
void InstallGreyTilePicture(const Installation& installation)
{
    std::filesystem::create_directory(installation.Path("pic"));
    std::filesystem::copy_file(JpegPath("gray"), installation.Path("pic/smartsnap.jpg"));
}

} // namespace

TEST(Overlay, ALineStaysOnItsFeatureWhenStretchedOrFittedUntilItIsSwitchedOff)
{
    const auto marked = StripedClip();
    // The line's x is 2048 of 8192, a quarter of the width like the stripe's middle, so the two
    // must coincide however the picture is scaled.
    marked->smart = {BytesOf({Section(2, {Rule(1, {2048, 0, 2048, 8192}, 16)}),
                              Targets({Target(1, 0, {128, 64, 192, 192}), Target(2, 1, {200, 64, 248, 192})})})};
    sim::Device device(sim::Options().Serve(1, marked));

    Page page;
    page.Eval("control.ICreatePanel(1, 1, true); control.IEnableShowSmart(0, 1); control.ISetDisplayScale(0, 1, 0)");
    page.Call("IStartView", device.Url("/mode=real&idc=1&ids=1"), 0);
    const Area view = page.Screen();

    // The stripe's middle, in a row of the screen, lies within those bounds and has the line on it.
    const auto lineIsOnStripe = [&](double from, double to) {
        return ScreenShows([&](const Picture& screen) {
            const int y = view.Centre().y;
            for (int x = view.At(from, 0).x; x < view.At(to, 0).x; ++x) {
                // The first blue pixel from the left is the line's left edge, hence one pixel more
                // on the right side. The wide tolerance allows for yellow that went through lossy
                // video.
                if (screen.At({x, y}) == kBlue)
                    return screen.At({x - 4, y}).IsNear(kYellow, 60) && screen.At({x + 5, y}).IsNear(kYellow, 60);
            }
            return false;
        });
    };
    EXPECT_TRUE(lineIsOnStripe(0.24, 0.26));
    EXPECT_TRUE(ScreenShows([&](const Picture& screen) {
        const Area row{view.x, view.Centre().y, view.width, 1};
        // Both targets reach over the same heights, so a red frame with plain sides would cross
        // this row just as the green one does. No red here but plenty in the view means that it is
        // drawn differently.
        return screen.Count(kGreen, row, 0) == 4 && screen.Count(kRed, row, 0) == 0 &&
               screen.Count(kRed, view, 0) > 1000;
    }));

    page.Call("ISetDisplayScale", 0, 2, 1);
    // The square picture now has bars at its sides. In a view of 16 to 9 it takes 9/16 of the
    // width after a bar of 7/32, so the stripe's middle is at 7/32 + 9/64, about 0.359.
    EXPECT_TRUE(lineIsOnStripe(0.35, 0.37));

    page.Call("IEnableShowSmart", 0, 0);
    EXPECT_TRUE(ScreenShows([&](const Picture& screen) { return screen.Count(kBlue, view, 0) == 0; }));
}

TEST_F(Captures, EachKindShowsInATileIsSavedAsItCameAndIsReportedOnADoubleClick)
{
    const std::string faces = WinePath(folder.Path("faceSnap"));
    // The answer is laid ready before the call that may ask, and dropped afterwards so that no
    // later dialog gets it.
    page.Eval("answerDialog(6); control.ISetSmartSnapshotPath(" + Js(faces) + "); forgetAnswers()");
    LinkRow();
    StartStream();
    Send({WholePicture(),
          Section(kFaces, {Object(12, {1, 2, 3, 4}, {Jpeg(kPicture, "blue"), Jpeg(kSecondPicture, "red"), kNames})})});
    // This packet has no whole picture, so its event begins with an empty argument and a size of
    // 0,0. The attributes start with 5, binary 101: the first and third values are reported, as
    // 1|11 and 1|13, while 12 comes out as 0|0.
    Send({Section(kHumans, {Object(3, {5, 6, 7, 8},
                                   {Jpeg(kPicture, "yellow"), kNames,
                                    Item(kHumanAttributes, Padded(Number(5, 4) + "\x0B\x0C\x0D", 32))},
                                   Number(1, 4) + Number(200, 4))})});
    Send({WholePicture(), Section(kVehicles, {Object(4, {}, {Jpeg(kPicture, "cyan"), kNames})})});
    // The backslash and the colon are dropped from the saved name and the dots stay, which gives
    // ..ab_.. within licensePlate.
    Send({Section(kPlates, {Plate(5, {}, {Jpeg(kPicture, "blue"), Item(kTexts, Texts(R"(..\a:b)", ".."))}, "AB123")})});

    // The face came first and so is fourth here. Its tile is red, the second picture of the face,
    // although its first one is blue.
    const Rgb newestFirst[] = {kBlue, kCyan, kYellow, kRed, kEmptyTile};
    for (int index = 0; index < 5; ++index)
        EXPECT_TRUE(ScreenShows(Tile(index).Centre(), newestFirst[index]));
    EXPECT_TRUE(ShowsTexts(page.Screen("side"),
                           {{0, 100, 87, 20}, {103, 100, 87, 20}, {206, 100, 87, 20}, {309, 100, 87, 20}}));

    // The path that was set names faceSnap; the other kinds go into folders beside it. The number
    // after the time is the object's own, and _gj marks the second picture of a face.
    const std::pair<std::string, std::string> files[] = {{"faceSnap/Cam1_Door_20240305T100000000_12.jpg", "blue"},
                                                         {"faceSnap/Cam1_Door_20240305T100000000_12_gj.jpg", "red"},
                                                         {"faceSnap/Site_Hall_20240305T100000000_12_YT.jpg", "gray"},
                                                         {"humanBody/Cam1_Door_20240305T100000000_3.jpg", "yellow"},
                                                         {"vehicleShape/Cam1_Door_20240305T100000000_4.jpg", "cyan"},
                                                         {"vehicleShape/Site_Hall_20240305T100000000_4_YT.jpg", "gray"},
                                                         {"licensePlate/..ab_.._20240305T100000000_5.jpg", "blue"}};
    for (const auto& file : files)
        EXPECT_TRUE(WaitFor([&] { return ReadText(folder.Path(file.first)) == ReadText(JpegPath(file.second)); }))
            << file.first;
    // Also shows that the human, sent without a whole picture, got no _YT file.
    EXPECT_EQ(folder.Files().size(), std::size(files));
    const auto saved = [&](int index) { return WinePath(folder.Path(files[index].first)); };
    EXPECT_EQ(page.Call("IGetSmartSnapPicture", saved(1)), Base64("red"));
    EXPECT_EQ(page.Call("IGetSmartSnapPicture", faces + "\\missing.jpg"), "");

    page.ClearEvents();
    // Starts with the plate's tile and the empty one, which must report nothing, and ends with the
    // face. Once its event is there, those of the earlier clicks have come too, so the list below
    // is complete.
    for (int index : {0, 4, 1, 2, 3})
        Mouse::DoubleClick(Tile(index).Centre());
    ASSERT_TRUE(page.Fires("IFaceStorage"));
    const std::string faceLength = std::to_string(ReadText(JpegPath("blue")).size());
    EXPECT_THAT(
        page.Events(),
        ElementsAre("IVehicleShape(" + Base64("gray") + "," + Base64("cyan") + ",0,0,0,0|64,48,Door,North,10:00:00," +
                        saved(4) + "," + saved(5) + ",)",
                    "IHumanShape(," + Base64("yellow") + ",5,6,7,8|0,0,Door,North,10:00:00,,,1|200|1|11|0|0|1|13)",
                    "IFaceStorage(" + Base64("gray") + "," + Base64("blue") + "," + Base64("red") +
                        ",1,2,3,4|64,48,-1|-1|-1|" + faceLength + "||-1,Door,North,10:00:00," + saved(0) + "," +
                        saved(1) + "," + saved(2) + ")"));
    // The left edge of the tile clicked last is marked in green.
    EXPECT_TRUE(ScreenShows(Tile(3).At(0, 0.4), kGreen, 0));
}

TEST_F(Captures, ATileShowsNoCaptureThatIsLargerThanAScreenNeeds)
{
    LinkRow();
    StartStream();
    const std::string wider = ReadText(Clip("-f lavfi -i color=red:s=8200x16 -frames:v 1", "jpg"));
    // Only the width is large: 8200 by 16 is about 131,000 pixels. It is sent first, so when the
    // blue capture shows, this one has been dealt with and would be in the second tile.
    Send({Section(kFaces, {Object(1, {}, {Item(kPicture, JpegFrame(wider, 8200, 16))})})});
    Send({Section(kFaces, {Object(2, {}, {Jpeg(kPicture, "blue")})})});
    EXPECT_TRUE(ScreenShows(Tile(0).Centre(), kBlue));
    EXPECT_TRUE(ScreenShows(Tile(1).Centre(), kEmptyTile));
}

// Each object claims a cut of the whole picture; what no camera sends is refused, not paid for.
TEST_F(Captures, APacketThatClaimsManyCutsCostsWhatItsPictureHolds)
{
    using namespace std::chrono;
    constexpr int kObjects = 300;
    // At four bytes a pixel one cut of 1280 by 720 takes about 3.7 MB and 300 of them about 1.1
    // GB, so a copy for each object goes far beyond 128 MB.
    constexpr size_t kMemoryBound = 128 << 20;
    constexpr auto kTimeBound = seconds(15);
    LinkRow();
    StartStream();
    const std::string whole = ReadText(Clip("-f lavfi -i color=gray:s=1280x720 -frames:v 1", "jpg"));
    const std::vector<std::string> faces(kObjects, Object(1, {0, 0, 8192, 8192}));
    // Called for its effect, with the result dropped: the later call then tells the growth from
    // here on.
    page.PeakMemoryGrowth();
    const auto start = steady_clock::now();
    Send({Section(kFrame, {Item(kPicture, JpegFrame(whole, 1280, 720))}), Section(kFaces, faces)});
    // Follows the large packet, so the wait for its blue tile lasts until that packet has been
    // worked through.
    Send({Section(kFaces, {Object(2, {}, {Jpeg(kPicture, "blue")})})});
    EXPECT_TRUE(ScreenShows(Tile(0).Centre(), kBlue));
    EXPECT_LT(steady_clock::now() - start, kTimeBound);
    const size_t held = page.PeakMemoryGrowth();
    EXPECT_LT(held, kMemoryBound);
    std::cout << "a packet of " << kObjects << " cuts: at most " << held / 1024 << " KB more held\n";
}

TEST_F(Captures, TheOldestTileOfAFloodReportsAPictureThatWasSentToAHandlerThatDeletesTheStrip)
{
    Flood();
    // The handler deletes the strip before it keeps its argument, so the picture has to outlive
    // the tile it came from. It finds deleteStrip by name when it runs, which lets each round
    // below put in another deletion.
    page.Eval("var small; on('IFaceStorage', function (big, picture) { deleteStrip(); small = picture }, side)");

    // Destroying the control has to be the last round, since the others link a new strip to it.
    for (const std::string deletion : {"side.IDeleteSmartSnapPanel()", "side.ICreateSmartSnapPanel(1, 1, 1)",
                                       "control.ICreatePanel(1, 1, true)", "destroyControl(side)"}) {
        page.Eval("var deleteStrip = function () {" + deletion + "}");
        // Empties the result of the round before, which would otherwise satisfy the wait at once.
        page.Eval("small = ''; control.ISetSmartAbility(0, 1)");
        LinkRow();
        StartStream();

        const Point oldest = Tile(4).Centre();
        ASSERT_TRUE(ScreenShows([&](const Picture& screen) {
            // New captures push the tiles along all the time, so either colour may be there when
            // the screen is read, and either picture may be reported.
            return screen.At(oldest).IsNear(kRed, kColourTolerance) ||
                   screen.At(oldest).IsNear(kBlue, kColourTolerance);
        }));
        Mouse::DoubleClick(oldest);
        ASSERT_TRUE(page.Becomes("small != ''")) << deletion;
        EXPECT_THAT(page.Eval("small"), testing::AnyOf(Base64("red"), Base64("blue")));
    }

    page.Call("ISmartSnapStop", 0);
    EXPECT_TRUE(WaitFor([&] { return device.SmartSubscribers(0) == 0; }));
}

// Under emulation a tile takes longer to draw than captures take to come. The strip still reaches its last tiles,
// which it once never drew while it kept drawing its first ones anew.
TEST_F(Captures, EveryTileOfAStripThatDrawsSlowerThanCapturesComeShowsOne)
{
    constexpr int kRows = 3, kColumns = 10;
    // Tiles are 87 pixels wide, 10 apart; their pictures are 99 high, and the rows 155 apart.
    const auto pictureOf = [](Area strip, int row, int column) {
        // Ten columns end at 9 * 97 + 87 = 960, the width given to the control below, and the
        // third row's pictures end at 2 * 155 + 99 = 409 of its 430.
        return Area{strip.x + column * 97, strip.y + row * 155, 87, 99}.Centre();
    };
    Flood();
    page.Eval("moveControl(side, 0, 110, 960, 430); control.IVideoPanelLinkSmartSnapPanel(side.ICreateSmartSnapPanel(" +
              std::to_string(kRows) + ", 0, " + std::to_string(kColumns) + "))");
    StartStream();

    const Area strip = page.Screen("side");
    EXPECT_TRUE(ScreenShows([&](const Picture& screen) {
        // One screenshot must have a capture in each of the 30 tiles; a tile still empty makes the
        // wait look again.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Rgb seen = screen.At(pictureOf(strip, row, column));
                if (!seen.IsNear(kRed, kColourTolerance) && !seen.IsNear(kBlue, kColourTolerance))
                    return false;
            }
        }
        return true;
    }));
}

TEST_F(Captures, PlatesAndComparisonsHaveTheirOwnLayoutsAndKindsOutsideTheAbilityAreIgnored)
{
    page.Eval(R"(var list = createControl(520, 0, 400, 500);
                 control.ISetText(3, "Colour"); control.ISetText(32, "none"); control.ISetViewInfo(0, "Gate");
                 control.ISetSmartAbility(0, 3);
                 control.IVideoPanelLinkFaceComparisonPanel(list.ICreateFaceComparisonPanel(3));
                 side.ICreateSmartSnapPanel(4, 0, 2))");
    // The 0 is the strip's number, which the link call below is given.
    EXPECT_EQ(page.Eval("side.ICreateSmartSnapPanelEx(4, 1, 3, 0, 1, 2.4)"), "0");
    page.Eval("side.ISmartSetType(1); side.ISmartSnapPanelSetSize(500, 160); control.IVideoPanelLinkSmartSnapPanel(0)");
    // Each control shows the picture that the user chose in its open dialog.
    const auto chosen = [&](const std::string& control, const std::string& colour) {
        page.Choose(WinePath(JpegPath(colour)), control);
        return Js(WinePath(JpegPath(colour)));
    };
    // The argument is built before Eval runs, so the file has been chosen in the dialog by the
    // time the script names it.
    page.Eval("side.ISmartSnapPanelSetImage(" + chosen("side", "gray") + ")");
    page.Eval("list.IFaceComparisonPanelSetImage(" + chosen("list", "cyan") + ")");
    StartStream();

    // A count of one byte, then the lines, with the first two filled up to 32 bytes so that the
    // next begins where it is looked for.
    const std::string tops = Number(3, 1) + Padded("first of three lines", 32) + Padded("second", 32) + "third";
    Send({Section(kPlates,
                  {Plate(5, {}, {Jpeg(kPicture, "yellow")}, Padded("AB 123", 32) + Padded("blue", 19) + tops)})});
    // Humans are outside ability 3. Were this one taken, the second tile would turn red instead of
    // keeping the grey default that is checked below.
    Send({Section(kHumans, {Object(3, {}, {Jpeg(kPicture, "red")})})});
    // Laid out by position: the group at byte 60, the likeness at 188, the name from 256 on, and
    // the record filled up to 512.
    const std::string match = Padded(Padded(Padded("", 60) + "Staff", 188) + Number(875, 4), 256) + "Ann Lee";
    Send({Section(kComparison, {Jpeg(kPicture, "red"), Jpeg(kLibraryPicture, "blue"),
                                Item(kComparisonRecord, Padded(match, 512))})});

    const Area list = page.Screen("list");
    EXPECT_TRUE(ScreenShows({list.x + 80, list.y + 80}, kRed));
    EXPECT_TRUE(ScreenShows({list.x + 320, list.y + 80}, kBlue));
    // No comparison has come for this lower row, so it still shows the picture set as the default.
    EXPECT_TRUE(ScreenShows({list.x + 320, list.y + 400}, kCyan));
    EXPECT_TRUE(ShowsTexts(
        list, {{155, 0, 90, 20}, {155, 20, 90, 40}, {155, 125, 90, 40}, {10, 165, 90, 20}, {300, 165, 90, 20}}));

    const Area strip = page.Screen("side");
    EXPECT_TRUE(ScreenShows({strip.x + 120, strip.y + 70}, kYellow));
    EXPECT_TRUE(ScreenShows({strip.x + 380, strip.y + 70}, kGrey));
    EXPECT_TRUE(ScreenShows({strip.x + 1, strip.y + 70}, {30, 144, 255}, 0));
    EXPECT_TRUE(ShowsTexts(strip, {{4, 2, 200, 18}, {4, 120, 140, 38}, {150, 120, 86, 20}, {150, 140, 86, 18}}));

    // The balloon with the top line's text covers some of the picture.
    const Area picture{strip.x + 2, strip.y + 20, 236, 100};
    const auto balloonShows = [&](bool shows) {
        // The picture has 23,600 pixels and counts as covered below 22,420, so the balloon must
        // hide more than 1,180 of them. Leaving some room keeps small blemishes of the JPEG from
        // passing for a balloon.
        return ScreenShows([&](const Picture& screen) { return (screen.Count(kYellow, picture) < 236 * 95) == shows; });
    };
    Mouse::Move({strip.x + 40, strip.y + 10});
    EXPECT_TRUE(balloonShows(true));
    // Well below the strip, which is 160 high, so the pointer has left the tile and the balloon
    // must go.
    Mouse::Move({strip.x + 40, strip.y + 300});
    EXPECT_TRUE(balloonShows(false));

    page.Eval("list.IFaceComparisonPanelSetSize(200, 500)");
    // At half the width the right picture of the first row is found at 150, 40 and no longer at
    // 320, 80.
    EXPECT_TRUE(ScreenShows({list.x + 150, list.y + 40}, kBlue));
    page.Eval("list.IDeleteFaceComparisonPanel()");
    // Black in the same spot shows that the list was taken off the screen and not merely emptied.
    EXPECT_TRUE(ScreenShows({list.x + 150, list.y + 40}, {0, 0, 0}));
}

TEST(SmartMethods, AStripShowsTheDefaultPictureOfTheTypeItIsCreatedWith)
{
    const Installation installation;
    std::filesystem::create_directory(installation.Path("pic"));
    for (const auto& [name, colour] :
         {std::pair("smartsnap.jpg", "gray"), {"LPR.jpg", "yellow"}, {"Vehicle.jpg", "cyan"}})
        std::filesystem::copy_file(JpegPath(colour), installation.Path("pic/" + std::string(name)));
    Page page(installation.Path());
    page.Eval("moveControl(control, 0, 0, 500, 120)");

    // Inside the first tile's picture, whatever its caption.
    const Area control = page.Screen();
    const Point picture{control.x + 26, control.y + 50};
    // The fourth argument is the type: 1 takes LPR.jpg, 3 Vehicle.jpg and 2 smartsnap.jpg. Each
    // strip expects another colour than the one before, so a tile left over from the last call
    // cannot pass.
    page.Eval("control.ICreateSmartSnapPanelEx(4, 1, 1, 1, 1, 0)");
    EXPECT_TRUE(ScreenShows(picture, kYellow));
    page.Eval("control.ICreateSmartSnapPanelEx(4, 1, 1, 3, 1, 0)");
    EXPECT_TRUE(ScreenShows(picture, kCyan));
    page.Eval("control.ICreateSmartSnapPanelEx(4, 1, 1, 2, 1, 0)");
    EXPECT_TRUE(ScreenShows(picture, kGrey));
}

// Two columns of 195 x 242 tiles in 400 x 600 leave room for two rows, whatever the column mode.
TEST(SmartMethods, AStripInAnyColumnModeHasAsManyRowsAsFit)
{
    const Installation installation;
    InstallGreyTilePicture(installation);
    Page page(installation.Path());
    page.Eval("moveControl(control, 0, 0, 400, 600)");
    const Area control = page.Screen();
    for (const int mode : {0, 2, 5}) {
        SCOPED_TRACE(mode);
        page.Call("ICreateSmartSnapPanel", 8, mode, 2);
        // Two rows take 484 of the 600 pixels and a third would need 726. The heights 120 and 480
        // fall into the first and the second row.
        for (const Point tile : {Point{100, 120}, Point{300, 120}, Point{100, 480}, Point{300, 480}})
            EXPECT_TRUE(ScreenShows({control.x + tile.x, control.y + tile.y}, kGrey)) << tile.x << ',' << tile.y;
    }
}

// A tile's windows are made once it has room: a strip asked for more columns than its width holds is made at once,
// and the rows that its first height hid show as it grows.
TEST(SmartMethods, AStripMakesOnlyTheTilesThatHaveRoomAndTheRestAsItGrows)
{
    const Installation installation;
    InstallGreyTilePicture(installation);
    Page page(installation.Path());
    page.Eval("moveControl(control, 0, 0, 400, 300)");
    // Judged beside the same call for a strip that its width holds, which a busy machine slows as well.
    const int fitting = page.MillisecondsOfCall("ICreateSmartSnapPanel", 8, 2, 2);
    // Both counts are the largest int, so a call that made a window for each tile could not return
    // within the bound.
    const int held = page.MillisecondsOfCall("ICreateSmartSnapPanel", 0x7FFFFFFF, 5, 0x7FFFFFFF);
    EXPECT_LT(held, fitting + kMomentMs) << "a strip that fits took " << fitting << " ms";

    // Replaces the huge strip. In 300 pixels one row of 242 has room, so the second is still to be
    // made when the strip grows.
    page.Call("ICreateSmartSnapPanel", 8, 2, 2);
    page.Eval("moveControl(control, 0, 0, 400, 600)");
    // Moving the control is followed by a new size for the strip itself, and only then are both
    // rows looked for.
    page.Call("ISmartSnapPanelSetSize", 400, 600);
    const Area control = page.Screen();
    for (const Point tile : {Point{100, 120}, Point{300, 120}, Point{100, 480}, Point{300, 480}})
        EXPECT_TRUE(ScreenShows({control.x + tile.x, control.y + tile.y}, kGrey)) << tile.x << ',' << tile.y;
}

TEST(SmartMethods, AreHarmlessWithoutPanelsAndStreams)
{
    Page page;
    const char* const calls = R"(control.ISmartSnapStart(0); control.ISmartSnapStop(-1); control.ISetSmartAbility(9, 1);
        control.ICreateSmartSnap(0, "nonsense", "", "", 1); control.ISmartSnapStart(0); control.ISmartSnapStop(0);
        resultOf(control, "ICreateSmartSnap", 0, null, null, null, 0); resultOf(control, "ISetText", 0, null);
        resultOf(control, "ISetSmartSnapshotPath", null); resultOf(control, "ISmartSnapPanelSetImage", null);
        control.IVideoPanelLinkSmartSnapPanel(-1); control.IVideoPanelLinkFaceComparisonPanel(7);
        control.ISmartSetType(3); control.ISmartSnapshotMultiRow(); control.ISmartSnapPanelSetSize(-5, 300);
        control.IDeleteSmartSnapPanel(); control.IDeleteFaceComparisonPanel(); control.ISetSize(400, 300))";
    // The same calls run before there is a panel and once more after one exists, so that each is
    // tried in both states.
    page.Eval(calls);
    page.Call("ICreatePanel", 1, 1, true);
    // Negative counts and a negative ratio still answer 0, as ordinary arguments do in the tests
    // above.
    EXPECT_EQ(page.CallInt("ICreateSmartSnapPanelEx", -1, 2, -3, 1, 2, -1.0), 0);
    EXPECT_EQ(page.CallInt("ICreateFaceComparisonPanel", 0x7FFFFFFF), 0);
    // By now the control has been asked for a panel, a strip and a comparison list, so the
    // deletions in the script come after all three.
    page.Eval(calls);
}
