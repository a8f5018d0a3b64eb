// Where the files that a page has the control write may go, whatever the page names.
#include "e2e/Cameras.h"
#include "e2e/Page.h"
#include "support/HttpServer.h"

#include <filesystem>

using namespace test;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::UnorderedElementsAre;

namespace {

// The types of folder and of file as the control's calls take them. The same number names a folder
// in SetPath and in the call that writes there, so a test must set the folder of the type it then
// uses.
constexpr int kRecordFolder = 0;
constexpr int kSnapFolder = 2;
constexpr int kKvr = 0;
constexpr int kJpeg = 3;

class Placement : public testing::Test {
protected:
    // Runs before each test, with one view, number 0. The player is only a text under a program's
    // name, as the tests look at whether it is fetched and where it lands, not at what it does.
    Placement()
    {
        WriteText(m_site.Path("TalmoraPlayer.exe"), "stands in for a program");
        // AppDataFolder ends with a backslash, so the rest follows without one.
        m_programs = m_page.AppDataFolder() + R"(Roaming\Microsoft\Windows\Start Menu\Programs)";
        m_page.Call("ICreatePanel", 1, 1, true);
        m_page.Call("ISetSavePlayer", true, m_server.Url("/TalmoraPlayer.exe"));
    }

    std::string Startup() const { return m_programs + R"(\StartUp)"; }

    // The files below a folder of Wine's drives.
    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> files;
        // Folders are listed as well as files, so even an empty new folder shows up. The iterator
        // throws when the folder is not there.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(NativePath(folder)))
            files.push_back(entry.path().string());
        // The iterator promises no order, and two listings are compared element by element.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Waits for the view's snapshot into the folder of the type, and gives its path.
    std::string Snapshot(int folderType)
    {
        // Each look takes another snapshot, until one gives a path. The script keeps that path in
        // a variable, so reading it back takes no further picture.
        EXPECT_TRUE(m_page.Becomes("(path = control.ISnapShot(0, " + Js(folderType) + ", 3)) != ''"));
        return m_page.Eval("path");
    }

    // The folder must end with a separator, as the player's name is put straight after it.
    void RecordUntilThePlayerIsThere(const std::string& url, const std::string& folder)
    {
        m_page.Call("IDownloadStartLive", 1, url, kRecordFolder, kKvr);
        // While nothing is written the text holds ",size:0" and indexOf is 0 or more; with a size
        // such as 5120 it is -1.
        EXPECT_TRUE(m_page.Becomes("control.IDownloadGetProgress(1).indexOf(',size:0') < 0"));
        EXPECT_TRUE(WaitFor([&] { return Exists(NativePath(folder + "TalmoraPlayer.exe")); }));
        m_page.Call("IDownloadStop", 1);
    }

    // The order matters: the server is built from the site's path, and the page, declared after
    // them, is closed before the servers and folders go.
    const RtspServer m_camera{ColourStream("/live", "red")};
    const TempFolder m_site;
    const HttpServer m_server{m_site.Path()};
    const TempFolder m_folder;
    Page m_page;
    std::string m_programs;
};

} // namespace

TEST_F(Placement, AStreamNamedForTheStartupFolderPlantsNothingThereAndFetchesNoPlayer)
{
    ASSERT_TRUE(std::filesystem::is_directory(NativePath(Startup())));
    const std::vector<std::string> before = FilesIn(m_programs);
    // Windows ignores case in names, so below Programs a stream's folder "Startup" would be the
    // StartUp folder itself.
    m_page.SetPath(m_programs, kRecordFolder);

    const std::string byCloudId = m_camera.Url("/live?cloudid=Startup/");
    // One recording gets the name from the URL's host, the other from its cloudid.
    m_page.Call("IDownloadStartLive", 0, "rtsp://Startup/live", kRecordFolder, kKvr);
    m_page.Call("IDownloadStartLive", 1, byCloudId, kRecordFolder, kKvr);
    m_page.Call("IStartView", byCloudId, 0);
    // Its pictures may go to a folder of that name below another.
    std::filesystem::remove(NativePath(Snapshot(kSnapFolder)));
    // The snapshot before this one worked, so an empty answer here is a refusal and not a picture
    // that has yet to come.
    EXPECT_EQ(m_page.Call("ISnapShot", 0, kRecordFolder, kJpeg), "");
    for (const char* view : {"0", "1"}) {
        const std::string progress = "control.IDownloadGetProgress(" + std::string(view) + ")";
        // Index 0 means that the text begins with this state.
        EXPECT_TRUE(m_page.Becomes(progress + ".indexOf('state:50,')", "0"));
        EXPECT_THAT(m_page.Eval(progress), MatchesRegex("state:50,error:-[0-9]+,progress:0,size:0"));
    }

    // A page may still keep its recordings beside the Startup folder.
    m_page.Call("IStartView", m_camera.Url("/live"), 0);
    const std::string beside = Snapshot(kRecordFolder);
    EXPECT_THAT(beside, MatchesRegex(R"(.*\\Programs\\127\.0\.0\.1\\127\.0\.0\.1_00_00_.*\.jpg)"));
    std::filesystem::remove_all(NativePath(m_programs + R"(\127.0.0.1)"));

    EXPECT_THAT(FilesIn(Startup()), IsEmpty());
    EXPECT_EQ(FilesIn(m_programs), before);
    EXPECT_EQ(m_server.Requests(), "");
}

TEST_F(Placement, ASnapshotAndARecordingOfSuchAStreamLandInOnePlainFolder)
{
    m_page.SetPath(WinePath(m_folder.Path()), kRecordFolder);
    m_page.SetPath(WinePath(m_folder.Path()), kSnapFolder);
    // In the folder's name each backslash becomes a hyphen and the closing "./" a single one,
    // which leaves "..-..-Startup-", one folder that leads nowhere else.
    const std::string url = m_camera.Url(R"(/live?cloudid=..\..\Startup./)");
    m_page.Call("IStartView", url, 0);
    Snapshot(kSnapFolder);
    RecordUntilThePlayerIsThere(url, WinePath(m_folder.Path("..-..-Startup-/")));

    EXPECT_THAT(m_folder.Files(),
                UnorderedElementsAre(MatchesRegex(R"(\.\.-\.\.-Startup-/\.\.-\.\.-Startup-_00_00_[0-9T.Z]+\.jpg)"),
                                     MatchesRegex(R"(\.\.-\.\.-Startup-/\.\.-\.\.-Startup-_00_00_[0-9TZ]+\.kvr)"),
                                     "..-..-Startup-/TalmoraPlayer.exe"));
    EXPECT_THAT(FilesIn(Startup()), IsEmpty());
}

TEST_F(Placement, SharesAndFoldersWithAnyLettersStillTakeEachKind)
{
    // The share is the test's own folder, so what is written to the share is found in m_folder.
    const WineShare share(R"(\\nas\share)", m_folder.Path());
    const std::string folder = R"(\\nas\share\Vidéo über\)";
    m_page.SetPath(folder, kRecordFolder);
    m_page.SetPath(folder, kSnapFolder);

    m_page.Call("IStartView", m_camera.Url("/live"), 0);
    EXPECT_THAT(Snapshot(kSnapFolder), MatchesRegex(R"(\\\\nas\\share\\Vidéo über\\127\.0\.0\.1\\.*\.jpg)"));
    RecordUntilThePlayerIsThere(m_camera.Url("/live"), folder + R"(127.0.0.1\)");
    // These two name their file themselves, so it lands in the folder directly and not below one
    // named for the camera.
    EXPECT_EQ(m_page.CallInt("IExportPicture", "/9gACg0aAAA=", folder + "p.jpg", 0), 1);
    EXPECT_EQ(m_page.CallInt("IWriteExcelEx", folder + "t.csv", "a"), 1);

    EXPECT_THAT(m_folder.Files(),
                UnorderedElementsAre(MatchesRegex(R"(Vidéo über/127\.0\.0\.1/127\.0\.0\.1_00_00_[0-9T.Z]+\.jpg)"),
                                     MatchesRegex(R"(Vidéo über/127\.0\.0\.1/127\.0\.0\.1_00_00_[0-9TZ]+\.kvr)"),
                                     "Vidéo über/127.0.0.1/TalmoraPlayer.exe", "Vidéo über/p.jpg", "Vidéo über/t.csv"));
}
