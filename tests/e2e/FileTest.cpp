#include "e2e/Page.h"
#include "support/Clip.h"

#include <filesystem>

using namespace test;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// A UTF-16LE file's bytes, as this machine is little-endian too.
std::string Utf16File(std::u16string_view text)
{
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Files on Wine's drives, by their Windows paths, which are removed again when the object goes.
class DriveFiles {
public:
    DriveFiles(std::initializer_list<std::pair<std::string, std::string>> files)
    {
        for (const auto& [path, content] : files) {
            std::filesystem::create_directories(std::filesystem::path(NativePath(path)).parent_path());
            WriteText(NativePath(path), content);
            m_paths.push_back(path);
        }
    }
    ~DriveFiles()
    {
        std::error_code ignored;
        for (const std::string& path : m_paths) {
            std::filesystem::remove(NativePath(path), ignored);
            // Only when it is empty.
            std::filesystem::remove(std::filesystem::path(NativePath(path)).parent_path(), ignored);
        }
    }

private:
    std::vector<std::string> m_paths;
};

class Files : public testing::Test {
protected:
    static constexpr int kOk = 1, kCancel = 2, kYes = 6, kNo = 7;

    std::string In(const std::string& name) const { return WinePath(m_folder.Path(name)); }

    // The dialogs of the next call get these buttons and texts in turn.
    void Answer(int button, const std::string& text = "")
    {
        m_page.Eval("answerDialog(" + Js(button) + "," + Js(text) + ")");
    }

    // The user chooses a file of the test's folder in the open dialog, so that the page may read it.
    void Choose(const std::string& name) { ASSERT_EQ(m_page.Choose(In(name)), In(name)); }

    // Those that name the test's folder.
    std::string RunningPrograms() const { return test::RunningPrograms(WinePath(m_folder.Path()).substr(2)); }

    const TempFolder m_folder;
    Page m_page;
};

// A page whose user has let it write in the test's folder.
class AgreedFiles : public Files {
protected:
    AgreedFiles() { m_page.AgreeToFolder(In("")); }
};

} // namespace

TEST_F(Files, FolderSettingsSurviveARestartAndCannotChangeOtherSettings)
{
    const std::string snapshots = m_page.Call("IGetPath", 2);
    ASSERT_THAT(snapshots, EndsWith(R"(\AppData\LocalLow\Talmora\SnapPath\local\)"));
    EXPECT_EQ(m_page.CallInt("IGetRecordSize"), 256);

    m_page.Call("ISetRecordSize", 64);
    m_page.SetPath(R"(C:\Vidéo über alles)", 0);
    m_page.SetPath(R"(C:\pictures\)", 3);
    m_page.SetPath(R"(C:\remote)", 1);
    m_page.SetPath("C:\\x\r\nSnapPath=C:\\evil", 1);
    m_page.SetPath(R"(C:\x&filename=C:\evil)", 1);
    m_page.SetPath(R"(C:\nowhere)", -1);

    Page restarted;
    EXPECT_EQ(restarted.CallInt("IGetRecordSize"), 64);
    EXPECT_EQ(restarted.Call("IGetRecordPath"), R"(C:\Vidéo über alles\)");
    EXPECT_EQ(restarted.Call("IGetPath", 1), R"(C:\remote\)");
    EXPECT_EQ(restarted.Call("IGetPath", 2), snapshots);
    EXPECT_EQ(restarted.Call("IGetPicturePath"), R"(C:\pictures\)");
    EXPECT_THAT(restarted.Call("IGetPath", -1), EndsWith(R"(\Talmora\local\)"));
}

TEST_F(AgreedFiles, FoldersAreCreatedAndDrivesMeasured)
{
    EXPECT_EQ(m_page.CallInt("ICreateFolder", In("un été/deux")), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path("un été/deux")));
    EXPECT_EQ(m_page.CallInt("ICreateFolder", In("un été/")), -1);
    WriteText(m_folder.Path("file"), "");
    EXPECT_EQ(m_page.CallInt("ICreateFolder", In("file/below")), -23);
    EXPECT_EQ(m_page.CallInt("ICreateFolder", ""), -1);
    EXPECT_EQ(m_page.ResultOf("ICreateFolder", ""), kSFalse);

    EXPECT_EQ(m_page.CallInt("ICheckFolderValid", R"(C:\no\such\folder)"), 1);
    EXPECT_EQ(m_page.CallInt("ICheckFolderValid", R"(Q:\)"), 0);
    EXPECT_EQ(m_page.CallInt("ICheckFolderValid", "relative"), 0);
    const double free = double(std::filesystem::space(NativePath("C:\\")).available) / (1024 * 1024);
    EXPECT_NEAR(m_page.CallDouble("IGetDiskFreeSpace", R"(C:\no\such\folder)"), free, free / 2);
    EXPECT_EQ(m_page.CallDouble("IGetDiskFreeSpace", "relative"), 0);
}

TEST_F(AgreedFiles, TextsAndTablesAreWrittenAsUtf16)
{
    const std::pair<const char*, std::u16string_view> tables[] = {{"{1,2},{3,4}", u"1\t2\t\n3\t4\t"},
                                                                  {"x{录像 %s,,é}y{},{z},", u"录像 %s\t\té\t\n\nz\t\n"},
                                                                  {"{a}{b,c", u"a\t\nb\tc\t"},
                                                                  {"no group", u""}};
    for (const auto& [rows, expected] : tables) {
        EXPECT_EQ(m_page.ResultOf("IWriteExcel", In("报 表.xls"), 99, rows), kSOk);
        EXPECT_EQ(ReadText(m_folder.Path("报 表.xls")), Utf16File(expected)) << rows;
    }
    EXPECT_EQ(m_page.CallInt("IWriteExcelEx", In("ex.xls"), "%d\t€\n"), 1);
    EXPECT_EQ(ReadText(m_folder.Path("ex.xls")), Utf16File(u"%d\t€\n"));

    const std::string text = std::string(5000, 'a') + "é";
    m_page.Call("IWriteFile", In("é.txt"), text);
    Choose("é.txt");
    EXPECT_EQ(m_page.Call("IGetFileText", In("é.txt")), "\uFEFF" + text);
    EXPECT_EQ(m_page.CallInt("IGetFileSize", In("é.txt")), 10004);

    const std::string missing = In("no/such.txt");
    EXPECT_EQ(m_page.ResultOf("IWriteExcel", missing, 1, "{a}"), kSFalse);
    EXPECT_EQ(m_page.ResultOf("IWriteExcelEx", missing, "a"), kSFalse);
    EXPECT_EQ(m_page.CallInt("IWriteExcelEx", missing, "a"), 0);
    EXPECT_EQ(m_page.Call("IGetFileText", missing), "");
    EXPECT_EQ(m_page.CallInt("IGetFileSize", missing), 0);
    EXPECT_EQ(m_page.CallInt("IGetPictureSize", missing), -1);
}

TEST_F(AgreedFiles, AnExportedPictureIsReadBackInPieces)
{
    const std::string path = In("new földer/p.jpg");
    EXPECT_EQ(m_page.CallInt("IExportPicture", "/9j/AAoNGgA=", path, 0), 1);
    EXPECT_EQ(ReadText(m_folder.Path("new földer/p.jpg")), "\xFF\xD8\xFF\0\n\r\x1A\0"s);
    EXPECT_EQ(m_page.CallInt("IExportPicture", "AAAA", "bare.jpg", 0), 0);
    Choose("new földer/p.jpg");
    EXPECT_EQ(m_page.CallInt("IGetPictureSize", path), 8);

    const std::string handle = m_page.Call("IReadFileOpen", path);
    EXPECT_THAT(handle, testing::MatchesRegex("[0-9a-f]+"));
    EXPECT_EQ(m_page.Call("IReadFileOpen", path), "");
    EXPECT_EQ(m_page.Call("IReadFileRead", handle, -1), "");
    EXPECT_EQ(m_page.Call("IReadFileRead", handle, 3), "/9j/");
    EXPECT_EQ(m_page.Call("IReadFileRead", handle, INT32_MAX), "AAoNGgA=");
    EXPECT_EQ(m_page.Call("IReadFileRead", handle, 3), "");
    EXPECT_EQ(m_page.ResultOf("IReadFileClose", handle), kSOk);
    EXPECT_EQ(m_page.ResultOf("IReadFileClose", handle), kSFalse);
    EXPECT_EQ(m_page.ResultOf("IReadFileRead", handle, 3), kSFalse);

    // A page that goes does not keep the file locked.
    EXPECT_NE(m_page.Call("IReadFileOpen", path), "");
    m_page.Eval("destroyControl(); createControl(0, 0, 100, 100)");
    // What the control wrote for the site stays the site's in the new one.
    EXPECT_NE(m_page.Call("IReadFileOpen", path), "");
}

TEST_F(Files, DialogsOpenAndReturnTheChoice)
{
    const std::string filter = "Tables (*.xls)\0*.xls\0All\0*.*\0"s;
    std::filesystem::create_directory(NativePath(R"(C:\é f)"));
    for (const char* name : {"a é.xls", "b.xls", "c.xls"})
        WriteText(m_folder.Path(name), "");

    Answer(kOk, In("a é.xls"));
    EXPECT_EQ(m_page.Call("IOpenFile", filter), In("a é.xls"));
    Answer(kOk, In("b.xls"));
    EXPECT_EQ(m_page.Call("IOpenMultiFile", filter, -1), In("b.xls"));
    // The dialog starts where the last one ended.
    Answer(kOk, R"("a é.xls" "b.xls" "c.xls")");
    EXPECT_EQ(m_page.Call("IOpenMultiFile", filter, 2), In("a é.xls") + "|" + In("b.xls"));
    Answer(kOk, R"(C:\é f)");
    EXPECT_EQ(m_page.Call("ISelectFolder"), R"(C:\é f)");

    Answer(kCancel);
    EXPECT_EQ(m_page.Call("IOpenFile", filter), "");
    EXPECT_EQ(m_page.Call("IOpenMultiFile", filter, 2), "");
    EXPECT_EQ(m_page.Call("ISelectFolder"), "");
    EXPECT_EQ(m_page.Call("ISaveFile", "report.xls", filter), "");
}

TEST_F(Files, SavingAppendsTheExtensionAndAsksBeforeTheFinalNameOverwrites)
{
    const std::string filter = "All\0*.*\0"s;
    for (const auto& [typed, path] : {std::pair{"a", "a.xls"}, {"a.xls", "a.xls"}, {"a.txt", "a.txt.xls"}}) {
        Answer(kOk, In(typed));
        EXPECT_EQ(m_page.Call("ISaveFile", "report.xls", filter), In(path));
    }
    // The dialog itself adds the type of the page's filter.
    Answer(kOk, In("b"));
    EXPECT_EQ(m_page.Call("ISaveFile", "report", "Tables (*.xls)\0*.xls\0"s), In("b.xls"));
    EXPECT_THAT(m_page.Eval("dialogTitles()"), testing::Not(HasSubstr("Confirm")));
    EXPECT_THAT(m_folder.Files(), IsEmpty());

    WriteText(m_folder.Path("old.txt.xls"), "kept");
    Answer(kOk, In("old.txt"));
    Answer(kNo);
    Answer(kOk, In("new"));
    EXPECT_EQ(m_page.Call("ISaveFile", "report.xls", filter), In("new.xls"));
    EXPECT_THAT(m_page.Eval("dialogTitles()"), HasSubstr(",Confirm Save As,"));
    Answer(kOk, In("old.txt"));
    Answer(kYes);
    EXPECT_EQ(m_page.Call("ISaveFile", "report.xls", filter), In("old.txt.xls"));
    EXPECT_EQ(ReadText(m_folder.Path("old.txt.xls")), "kept");
}

TEST_F(Files, AHostilePagePlantsNoProgram)
{
    const std::string startup = m_page.AppDataFolder() + R"(Roaming\Microsoft\Windows\Start Menu\Programs\StartUp)";
    ASSERT_TRUE(std::filesystem::is_directory(NativePath(startup)));

    for (const std::string& path : {startup + R"(\x.txt)", startup + R"(\..\.\StartUp\x.txt)", In("x.exe"),
                                    In("x.EXE."), In("x.bat "), In("x.txt:s"), In("new/x.lnk"), In("nul")}) {
        SCOPED_TRACE(path);
        m_page.Call("IWriteFile", path, "text");
        EXPECT_EQ(m_page.ResultOf("IWriteExcel", path, 1, "{a}"), kSFalse);
        EXPECT_EQ(m_page.CallInt("IWriteExcelEx", path, "text"), 0);
        EXPECT_EQ(m_page.CallInt("IExportPicture", "TVqQ", path, 3), 0);
    }
    // In the ANSI code page, full-width letters become the plain ones.
    m_page.Call("IExportPicture", "TVqQ", In("x.ｅｘｅ"), 3);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(NativePath(startup)));
}

TEST_F(AgreedFiles, APageReadsWhatTheUserChoseAndWhatTheControlMadeAndNothingElse)
{
    const std::string picture = Clip("-f lavfi -i color=blue:s=64x48 -frames:v 1", "jpg");
    const std::string encoded = test::Run("base64 -w0 " + Quote(picture));
    const std::string snapshots = m_page.Call("IGetPath", 2);
    const std::string profile = snapshots.substr(0, snapshots.find("AppData"));
    const std::string secret = profile + "secret.jpg";
    const DriveFiles planted{{secret, ReadText(picture)}, {snapshots + "key.jpg", "-----BEGIN PRIVATE KEY-----"}};
    // The control makes this one for the page; the others are none of its making.
    ASSERT_EQ(m_page.CallInt("IExportPicture", encoded, snapshots + "snap.jpg", 0), 1);
    WriteText(m_folder.Path("chosen.bin"), "chosen");

    EXPECT_EQ(m_page.Call("IGetSmartSnapPicture", snapshots + "snap.jpg"), encoded);
    EXPECT_EQ(m_page.Call("IGetSmartSnapPicture", snapshots + R"(.\SNAP.JPG. )"), encoded);
    EXPECT_EQ(m_page.CallInt("IGetPictureSize", snapshots + "snap.jpg"), std::filesystem::file_size(picture));
    EXPECT_NE(m_page.Call("IReadFileOpen", snapshots + "snap.jpg"), "");

    const std::string up = R"(..\..\..\..\)";
    for (const std::string& path :
         {secret, snapshots + up + "secret.jpg", snapshots + "key.jpg", snapshots + "snap.jpg:s", In("chosen.bin")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_page.Call("IReadFileOpen", path), "");
        EXPECT_EQ(m_page.Call("IGetSmartSnapPicture", path), "");
        EXPECT_EQ(m_page.Call("IGetFileText", path), "");
        EXPECT_EQ(m_page.CallInt("IGetFileSize", path), 0);
        EXPECT_EQ(m_page.CallInt("IGetPictureSize", path), -1);
    }

    Choose("chosen.bin");
    const std::string handle = m_page.Call("IReadFileOpen", In("chosen.bin"));
    EXPECT_EQ(m_page.Call("IReadFileRead", handle, 100), "Y2hvc2Vu");
    EXPECT_EQ(m_page.CallInt("IGetFileSize", In("chosen.bin")), 6);
    EXPECT_EQ(m_page.Call("IGetSmartSnapPicture", In("chosen.bin")), "") << "not a picture";
    EXPECT_EQ(m_page.Call("IReadFileOpen", secret), "");

    const std::string folder = R"(C:\chosen é)";
    const DriveFiles chosen{{folder + R"(\a.bin)", "a"}, {folder + R"( 2\b.bin)", "b"}};
    Answer(kOk, folder);
    ASSERT_EQ(m_page.Call("ISelectFolder"), folder);
    EXPECT_NE(m_page.Call("IReadFileOpen", folder + R"(\a.bin)"), "");
    EXPECT_EQ(m_page.Call("IReadFileOpen", folder + R"( 2\b.bin)"), "");
    EXPECT_EQ(m_page.Call("IReadFileOpen", folder + R"(\..\chosen é 2\b.bin)"), "");
    // Nor through a link in the chosen folder that leads out of it.
    std::filesystem::create_symlink(NativePath(secret), NativePath(folder + R"(\link.jpg)"));
    EXPECT_EQ(m_page.Call("IReadFileOpen", folder + R"(\link.jpg)"), "");
    EXPECT_EQ(m_page.Call("IGetSmartSnapPicture", folder + R"(\link.jpg)"), "");
    std::filesystem::remove(NativePath(folder + R"(\link.jpg)"));
}

TEST_F(AgreedFiles, TheExplorerGetsNothingButOneLocalFolder)
{
    WriteText(m_folder.Path("run.bat"), "echo ran > " + In("ran.txt"));
    m_page.Call("IOpenFolder", In("run.bat"));
    m_page.Call("IOpenFolder", In("a") + "\" \"" + In("run.bat"));
    EXPECT_EQ(m_page.ResultOf("IPictureView", In("run.bat")), kSFalse);
    EXPECT_EQ(m_page.ResultOf("IPictureView", In("missing.jpg")), kSFalse);
    EXPECT_EQ(RunningPrograms(), "");

    m_page.Call("IOpenFolder", In("a & run.bat,b"));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.Path("a & run.bat,b")));
    EXPECT_TRUE(WaitFor([&] { return !RunningPrograms().empty(); }));
    // One argument, the folder with its closing backslash, which must not be read as an escaped quote.
    EXPECT_THAT(RunningPrograms(), HasSubstr(R"(C:\windows\explorer.exe|)" + In("a & run.bat,b") + "\\|"));
    EXPECT_THAT(m_folder.Files(), ElementsAre("run.bat"));

    std::filesystem::copy_file(Clip("-f lavfi -i color=blue:s=64x48 -frames:v 1", "jpg"), m_folder.Path("pé.jpg"));
    Choose("pé.jpg");
    const std::string viewer = InstallPictureViewer();
    EXPECT_EQ(m_page.ResultOf("IPictureView", In("pé.jpg")), kSOk);
    EXPECT_TRUE(WaitFor([&] { return RunningPrograms().find(viewer + In("pé.jpg") + '|') != std::string::npos; }))
        << RunningPrograms();

    // A viewer that cannot be started shows nothing, and the page is told so.
    const std::string rundll = NativePath(R"(C:\windows\system32\rundll32.exe)");
    std::filesystem::rename(rundll, rundll + ".away");
    EXPECT_EQ(m_page.ResultOf("IPictureView", In("pé.jpg")), kSFalse);
    std::filesystem::rename(rundll + ".away", rundll);
}

TEST_F(AgreedFiles, NoMethodWritesThroughTheObjectSpaceIntoOfficeOrAKindThatItDoesNotMake)
{
    const std::string office = m_page.AppDataFolder() + R"(Roaming\Microsoft\)";
    const std::vector<std::string> places = {office + R"(Excel\XLSTART)", office + "Templates",
                                             office + R"(Word\STARTUP)"};
    for (const std::string& place : places)
        std::filesystem::create_directories(NativePath(place));
    const WineShare share(R"(\\nas\share)", m_folder.Path());

    for (const std::string& path :
         {std::string(R"(\??\UNC\nas\share\p.jpg)"), std::string(R"(\\?\UNC\nas\share\p.jpg)"), R"(\??\)" + In("p.jpg"),
          R"(\\?\GLOBALROOT\??\)" + In("p.jpg"), R"(\\?\GLOBALROOT\DosDevices\)" + In("p.jpg"), R"(\\.\)" + In("p.jpg"),
          places[0] + R"(\book.jpg)", places[1] + R"(\Normal.jpg)", places[2] + R"(\x.png)", In("x.cer"),
          In("x.{0002DF01-0000-0000-C000-000000000046}"), In("book.xlsm"), In("x.exe.config"), In("x.jpg:s"),
          In("x.wsb")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(m_page.CallInt("IExportPicture", "/9gACg0aAAA=", path, 0), 0);
    }
    for (const std::string& name : {"x.jpg", "x.mht", "x.docm", "desktop.ini"}) {
        SCOPED_TRACE(name);
        m_page.Call("IWriteFile", In(name), "text");
        EXPECT_EQ(m_page.CallInt("IWriteExcelEx", In(name), "text"), 0);
        EXPECT_EQ(m_page.ResultOf("IWriteExcel", places[1] + R"(\t.xls)", 1, "{a}"), kSFalse);
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
    for (const std::string& place : places)
        EXPECT_TRUE(std::filesystem::is_empty(NativePath(place))) << place;
}
