// Each site keeps to its own: what one page sets, writes or is given in a dialog, a page of another site never sees.
#include "e2e/Page.h"
#include "support/Clip.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace test;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Opens pages of different sites on the built control and checks that folder settings, stored
// data, files and the user's consent stay with the site they belong to. A test usually has a page
// name a folder, answers the dialog that follows, and then tries reads and writes both inside and
// outside what was agreed. Refusals are checked on the disk as well as by the returned value,
// since a call such as IWriteFile is not judged by its answer alone. Settings outlive a page, so
// some tests open a second page of the same site to see what was kept.
constexpr int kNo = 7;
constexpr int kSnapFolder = 2;
constexpr char kAskingTitle[] = "Talmora: a site asks for a folder";
// A JPEG's first bytes, as IExportPicture takes them.
constexpr char kPicture[] = "/9j/4AAQSkZJRgABAQ==";

// The first URL names no port, so its folder takes the default of https and ends in _443; the
// second gives 8080 itself. Scheme, host and port make up the folder's name, and the page's path
// has no part in it.
constexpr char kDeviceSite[] = "https://nvr.example/index.html";
constexpr char kOtherSite[] = "http://attacker.example:8080/x.html";

class Sites : public testing::Test {
protected:
    // Reading takes the titles away, so an empty answer means that no dialog has come up since the
    // last read.
    static std::string Titles(Page& page) { return page.Eval("dialogTitles()"); }

    const TempFolder m_folder;
    // The Windows form of a path in the test's folder, for the page; checks on the disk use
    // m_folder.Path with the same name.
    std::string In(const std::string& name) const { return WinePath(m_folder.Path(name)); }
};

} // namespace

TEST_F(Sites, TwoSitesInTwoProcessesSeeNothingOfEachOthersState)
{
    Page device(RigBinPath(""), kDeviceSite, "services");
    Page other(RigBinPath(""), kOtherSite, "moniker");
    // Read before SetPath changes the setting, because the picture below goes into this first
    // folder.
    const std::string deviceSnaps = device.Call("IGetPath", kSnapFolder);
    EXPECT_THAT(deviceSnaps, EndsWith(R"(\SnapPath\https_nvr.example_443\)"));
    EXPECT_THAT(other.Call("IGetPath", kSnapFolder), EndsWith(R"(\SnapPath\http_attacker.example_8080\)"));

    EXPECT_THAT(device.SetPath(In("snaps"), kSnapFolder), HasSubstr(kAskingTitle));
    EXPECT_EQ(device.Call("IGetPath", kSnapFolder), In("snaps") + "\\");
    EXPECT_THAT(other.Call("IGetPath", kSnapFolder), EndsWith(R"(\http_attacker.example_8080\)"));

    device.Call("ISaveAlarmInfo", "<alarm/>");
    EXPECT_EQ(device.Call("IGetAlarmInfo"), "<alarm/>");
    EXPECT_EQ(other.Call("IGetAlarmInfo"), "");
    EXPECT_NE(other.Call("IGetAlarmPath"), device.Call("IGetAlarmPath"));
    // Both pages use the same key, 8000, so a store shared between sites would show the first
    // page's text to the second.
    device.Call("ISetSubChannels", 8000, "user:secret@ch1");
    EXPECT_EQ(device.Call("IGetSubChannels", 8000), "user:secret@ch1");
    EXPECT_EQ(other.Call("IGetSubChannels", 8000), "");

    // The device's page saves a picture under a name that anyone could guess; the other site cannot read it.
    const std::string picture = deviceSnaps + "192.168.1.10_20240305100000.jpg";
    EXPECT_EQ(device.CallInt("IExportPicture", kPicture, picture, 3), 1);
    // The owner's reads come first and succeed, so the empty answers to the other site mean a
    // refusal and not a missing file.
    EXPECT_NE(device.Call("IGetSmartSnapPicture", picture), "");
    const std::string handle = device.Call("IReadFileOpen", picture);
    EXPECT_NE(handle, "");
    device.Call("IReadFileClose", handle);
    for (const char* method : {"IGetSmartSnapPicture", "IReadFileOpen", "IGetFileText"})
        EXPECT_EQ(other.Call(method, picture), "") << method;
    EXPECT_EQ(other.CallInt("IExportPicture", kPicture, picture, 3), 0) << "nor replace it";

    // A second page of the device's site has to find the folder and the picture through what was
    // stored, not through the first page's memory.
    Page restarted(RigBinPath(""), kDeviceSite, "moniker");
    EXPECT_EQ(restarted.Call("IGetPath", kSnapFolder), In("snaps") + "\\");
    EXPECT_NE(restarted.Call("IGetSmartSnapPicture", picture), "") << "the record of what it wrote survives";
}

TEST_F(Sites, TwoSitesInOneProcessKeepTheirChoicesApart)
{
    Page page(RigBinPath(""), kDeviceSite);
    // The second control lives in the same script and process as the first, so anything kept for
    // the process instead of the site would show up in both.
    page.Eval("var other = record(createControl(0, 0, 200, 100, '', " + Js(kOtherSite) + ", 'moniker'), 'other.')");
    WriteText(m_folder.Path("chosen.bin"), "chosen");
    ASSERT_EQ(page.Choose(In("chosen.bin")), In("chosen.bin"));
    EXPECT_NE(page.Call("IReadFileOpen", In("chosen.bin")), "");
    EXPECT_EQ(page.Eval("other.IReadFileOpen(" + Js(In("chosen.bin")) + ")"), "");

    // Side panels are named by their place in the list of their site's.
    EXPECT_EQ(page.Eval("control.ICreateSmartSnapPanel(4, 0, 1) + ' ' + control.ICreateFaceComparisonPanel(3)"), "0 0");
    // The first site already has one panel of each kind, so a list common to both sites would give
    // 1 here instead of 0.
    EXPECT_EQ(page.Eval("other.ICreateSmartSnapPanel(4, 0, 1) + ' ' + other.ICreateFaceComparisonPanel(3)"), "0 0");

    EXPECT_THAT(page.SetPath(In("mine"), kSnapFolder), HasSubstr(kAskingTitle));
    EXPECT_THAT(page.Eval("other.IGetPath(2)"), EndsWith(R"(\http_attacker.example_8080\)"));
    EXPECT_EQ(page.Eval("other.IWriteFile(" + Js(In("mine\\x.txt")) + ", 'x')"), "");
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("mine/x.txt")));
}

TEST_F(Sites, APageWritesInAFolderItNamedOnlyOnceTheUserAgreedAndNeverWhereProgramsRun)
{
    {
        // The inner braces end this page before the next one opens, so that the next finds the
        // refusal in what was stored.
        Page page(RigBinPath(""), kOtherSite);
        page.Eval("answerDialog(" + Js(kNo) + ")");
        const std::string before = page.Call("IGetPath", kSnapFolder);
        page.Call("ISetPath", In("refused"), kSnapFolder);
        EXPECT_THAT(Titles(page), HasSubstr(kAskingTitle));
        EXPECT_EQ(page.Call("IGetPath", kSnapFolder), before);
        page.Call("IWriteFile", In("refused\\a.txt"), "text");
        EXPECT_EQ(page.CallInt("ICreateFolder", In("refused\\sub")), -1);
        page.Call("ISetPath", In("refused"), kSnapFolder);
        EXPECT_EQ(Titles(page), "") << "the answer is kept";
    }
    Page page(RigBinPath(""), kOtherSite);
    page.Call("ISetPath", In("refused"), kSnapFolder);
    EXPECT_EQ(Titles(page), "") << "across restarts";
    EXPECT_THAT(m_folder.Files(), IsEmpty());

    std::filesystem::create_directory(m_folder.Path("agreed"));
    // The refusal holds for the folder it was given for: another folder beside it brings the
    // dialog up again.
    EXPECT_THAT(page.SetPath(In("agreed"), kSnapFolder), HasSubstr(kAskingTitle));
    page.Call("IWriteFile", In("agreed\\a.txt"), "text");
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path("agreed/a.txt")));

    // A share is offered by its name alone, and nothing there is touched when the user says no; a place where
    // programs run is never offered.
    const TempFolder shared;
    const WineShare share(R"(\\fileserver\videos)", shared.Path());
    const std::string appData = page.AppDataFolder();
    // The rest of the path is joined straight on, as AppDataFolder ends in a backslash.
    const std::string startup = appData + R"(Roaming\Microsoft\Windows\Start Menu\Programs\StartUp)";
    page.Eval("answerDialog(" + Js(kNo) + ")");
    page.Call("ISetPath", R"(\\fileserver\videos)", kSnapFolder);
    EXPECT_THAT(Titles(page), HasSubstr(kAskingTitle));
    // An empty answer from SetPath means that no dialog came up, unlike for the share just above.
    EXPECT_EQ(page.SetPath(startup, kSnapFolder), "");
    for (const std::string& folder : {std::string(R"(\\fileserver\videos)"), startup}) {
        SCOPED_TRACE(folder);
        page.Call("IWriteFile", folder + R"(\a.txt)", "text");
        EXPECT_EQ(page.CallInt("IExportPicture", kPicture, folder + R"(\a.jpg)", 3), 0);
        EXPECT_EQ(page.CallInt("ICreateFolder", folder + R"(\new)"), -1);
        page.Call("IOpenFolder", folder + R"(\new2)");
        EXPECT_EQ(Titles(page), "");
    }
    // The share exists, yet these questions get 0 as well, so the page learns nothing about it
    // after the refusal.
    EXPECT_EQ(page.CallDouble("IGetDiskFreeSpace", R"(\\fileserver\videos)"), 0);
    EXPECT_EQ(page.CallInt("ICheckFolderValid", R"(\\fileserver\videos)"), 0);
    EXPECT_THAT(shared.Files(), IsEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(startup)));
}

TEST_F(Sites, NoFileOfTheUsersIsReplaced)
{
    Page page(RigBinPath(""), kDeviceSite);
    // The site gets the whole test folder, so the refusals below are due to the files and not to
    // where they lie.
    ASSERT_THAT(page.SetPath(In(""), kSnapFolder), HasSubstr(kAskingTitle));
    // The test writes these two itself, so the control has no record of having made them.
    WriteText(m_folder.Path("mine.txt"), "mine");
    WriteText(m_folder.Path("mine.jpg"), "mine");
    page.Call("IWriteFile", In("mine.txt"), "page's");
    EXPECT_EQ(page.CallInt("IWriteExcelEx", In("mine.txt"), "page's"), 0);
    EXPECT_EQ(page.CallInt("IExportPicture", kPicture, In("mine.jpg"), 3), 0);
    EXPECT_EQ(ReadText(m_folder.Path("mine.txt")), "mine");
    EXPECT_EQ(ReadText(m_folder.Path("mine.jpg")), "mine");

    // What the control made for the site, it may make again.
    EXPECT_EQ(page.CallInt("IWriteExcelEx", In("made.txt"), "first"), 1);
    EXPECT_EQ(page.CallInt("IWriteExcelEx", In("made.txt"), "second"), 1);
    // The text comes back with its byte order mark, and with nothing of "first" before it: the
    // second write replaced the file and did not add to it.
    EXPECT_EQ(page.Call("IGetFileText", In("made.txt")), "\uFEFFsecond");
}

TEST_F(Sites, AnAdministratorsListShutsOtherSitesOutOfEveryMethodAndEvent)
{
    // With /n and /i, regsvr32 calls DllInstall without DllRegisterServer and passes it the text
    // after "/i:". The list is in place before the first page opens.
    test::Run("wine regsvr32 /s /n /i:" + Quote("sites=https://nvr.example") + " " +
              Quote(WinePath(RigBinPath("Talmora.dll"))));
    Page other(RigBinPath(""), kOtherSite);
    // As a script calls it, through IDispatch.
    for (const char* call : {"IGetPath(2)", "ISetPath('C:\\\\', 2)", "IWriteFile('C:\\\\a.txt', 'x')",
                             "ICreatePanel(1, 1, true)", "IGetPluginVersion()"})
        EXPECT_THROW(other.Eval(std::string("control.") + call), std::runtime_error) << call;
    // A script sees the error as a signed number, and >>> 0 makes it unsigned: -2147024891 becomes
    // 2147942405, which is 80070005 in hex, Windows' code for access denied.
    EXPECT_THAT(other.Eval("try { control.IGetPath(2) } catch (e) { (e.number >>> 0).toString(16) }"), "80070005");
    const int kButtonDown = 0x201, kButtonUp = 0x202;
    // A left click at x 16, y 16, as 0x00100010 holds x in its low word and y in its high word. A
    // control that is shut out must not tell the page of it.
    other.Eval("sendMessage(control, " + Js(kButtonDown) + ", 1, 0x00100010); sendMessage(control, " + Js(kButtonUp) +
               ", 0, 0x00100010)");
    EXPECT_THAT(other.Events(), IsEmpty());

    // Whatever folder an earlier case of the same profile has set for the site.
    Page device(RigBinPath(""), kDeviceSite, "moniker");
    EXPECT_NE(device.Call("IGetPath", kSnapFolder), "");
    Page local;
    EXPECT_THROW(local.Eval("control.IGetPath(2)"), std::runtime_error) << "a local program is no listed site";

    // Takes the list away again, which is also the cleanup: left in place, it could shut out the
    // unlisted sites of later tests.
    test::Run("wine regsvr32 /s /u /n /i:sites " + Quote(WinePath(RigBinPath("Talmora.dll"))));
    Page later(RigBinPath(""), kOtherSite);
    EXPECT_NE(later.Call("IGetPath", kSnapFolder), "");
}

TEST_F(Sites, ALinkTurnedBetweenCheckAndWriteLandsNothingOutsideTheAgreedFolder)
{
    Page page(RigBinPath(""), kDeviceSite);
    ASSERT_THAT(page.SetPath(In("agreed"), kSnapFolder), HasSubstr(kAskingTitle));
    const std::string appData = page.AppDataFolder();
    const std::string startup = NativePath(appData + R"(Roaming\Microsoft\Windows\Start Menu\Programs\StartUp)");
    std::filesystem::create_directories(m_folder.Path("agreed/inside"));
    const std::filesystem::path link = m_folder.Path("agreed/link");
    std::filesystem::create_directory_symlink(m_folder.Path("agreed/inside"), link);

    // One exchange of the link with a spare a turn, so that it turns as often as a busy machine lets it.
    const std::filesystem::path spare = m_folder.Path("agreed/spare");
    // The link starts out leading inside the agreed folder and the spare leading to the startup
    // folder, so an exchange of the two names turns the link outwards and the next one turns it
    // back.
    std::filesystem::create_directory_symlink(startup, spare);
    std::atomic<bool> done = false;
    std::atomic<int> turns = 0;
    std::atomic<int> turnError = 0;
    std::thread turner([&] {
        for (; !done; ++turns) {
            // RENAME_EXCHANGE swaps both names in one step, so there is no moment without a link
            // at which a write would fail merely for a missing folder.
            if (renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE) != 0) {
                // errno belongs to this thread, so its value is handed over for the main thread to
                // check after the join.
                turnError = errno;
                return;
            }
        }
    });
    // Rounds of writes for a while, however busy the machine, as each may be slow under emulation; a write by the
    // name that was checked lands outside within a few rounds.
    constexpr int kWritesARound = 20;
    constexpr auto kRacing = 30s;
    const auto end = std::chrono::steady_clock::now() + kRacing;
    int writes = 0;
    do {
        // Numbering goes on from round to round, 0 to 19 and then 20 to 39, so no write meets a
        // file of an earlier one.
        page.Eval("for (var i = " + Js(writes) + "; i < " + Js(writes + kWritesARound) + "; i++) control.IWriteFile(" +
                  Js(In("agreed\\link\\")) + " + i + '.txt', 'x')");
        writes += kWritesARound;
    } while (std::chrono::steady_clock::now() < end && std::filesystem::is_empty(startup));
    // The thread has to be stopped and joined before the ASSERT below, which may leave the
    // function: destroying a thread that is still joinable ends the whole program.
    done = true;
    turner.join();
    ASSERT_EQ(turnError, 0) << std::strerror(turnError);
    EXPECT_TRUE(std::filesystem::is_empty(startup))
        << "after " << writes << " writes, as the link turned " << turns << " times";
    // Some writes must have landed inside, or the empty startup folder would prove nothing.
    EXPECT_GT(std::distance(std::filesystem::directory_iterator(m_folder.Path("agreed/inside")), {}), 0);
}

TEST_F(Sites, TheStartupFolderOfAllUsersIsRefusedWhereverPolicyHasMovedIt)
{
    // Nothing in this path tells of startup; the registry value alone makes it such a folder, so a
    // list of the usual paths would not catch it.
    const std::string moved = R"(C:\Moved common startup)";
    std::filesystem::create_directories(NativePath(moved));
    test::Run("wine reg add " + Quote(R"(HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders)") +
              " /v \"Common Startup\" /t REG_EXPAND_SZ /d " + Quote(moved) + " /f >/dev/null");
    Page page(RigBinPath(""), kDeviceSite);
    EXPECT_EQ(page.SetPath(moved, kSnapFolder), "") << "never offered";
    page.Call("IWriteFile", moved + R"(\a.txt)", "text");
    EXPECT_EQ(page.CallInt("IExportPicture", kPicture, moved + R"(\a.jpg)", 3), 0);
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(moved)));
}

TEST_F(Sites, AFolderSettingGivesAPageNothingToReadAndNoPlaceOfProgramsToWrite)
{
    Page page(RigBinPath(""), kOtherSite);
    // The user lets the site save in a folder that already holds the user's own files.
    std::filesystem::create_directories(m_folder.Path("drive"));
    // A real JPEG, so that an empty answer cannot come from a picture that fails to load.
    test::Run("cp " + Quote(Clip("-f lavfi -i color=blue:s=64x48 -frames:v 1", "jpg")) + " " +
              Quote(m_folder.Path("drive/photo.jpg")));
    WriteText(m_folder.Path("drive/notes.txt"), "\xFF\xFEn\0");
    ASSERT_THAT(page.SetPath(In("drive"), kSnapFolder), HasSubstr(kAskingTitle));
    for (const std::string& file : {In("drive\\photo.jpg"), In("drive\\notes.txt")}) {
        SCOPED_TRACE(file);
        for (const char* method : {"IReadFileOpen", "IGetSmartSnapPicture", "IGetFileText"})
            EXPECT_EQ(page.Call(method, file), "") << method;
        EXPECT_EQ(page.CallInt("IGetFileSize", file), 0);
    }
    // Naming the folder as the place for smart snapshots must not open its files to reading
    // either.
    page.Call("ISetSmartSnapshotPath", In("drive\\"));
    EXPECT_EQ(page.Call("IGetSmartSnapPicture", In("drive\\photo.jpg")), "");

    // Where Windows and programs find what they run, a page writes nothing and is not even offered a folder.
    const std::string appData = page.AppDataFolder();
    const std::string roaming = appData + R"(Roaming\)";
    // Places in the user's profile, the Windows system folder, the folder of the DLL itself, and
    // the host's /tmp, which Wine shows under drive Z.
    const std::string places[] = {roaming + R"(Microsoft\Windows\SendTo)",
                                  roaming + R"(Microsoft\Windows\Recent)",
                                  roaming + R"(Microsoft\Windows\Start Menu\Programs)",
                                  roaming + "Code\\User",
                                  R"(C:\windows\system32)",
                                  WinePath(RigBinPath("")),
                                  "Z:\\tmp"};
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        // Other programs of the machine share its temporary folder, and may have left such a file there.
        for (const char* name : {"\\settings.json", "\\a.txt", "\\a.xml"}) {
            // Comparing the text from before and after serves both for a file that was already
            // there and for one that was not.
            const std::string before = ReadText(NativePath(place + name));
            page.Call("IWriteFile", place + name, "x");
            EXPECT_EQ(ReadText(NativePath(place + name)), before) << name;
        }
        EXPECT_EQ(page.CallInt("IExportPicture", kPicture, place + "\\a.jpg", 3), 0);
        EXPECT_EQ(page.CallInt("ICreateFolder", place + "\\made by a page"), -1);
        EXPECT_FALSE(std::filesystem::exists(NativePath(place + "\\made by a page")));
    }
}
