/*
 * Runs the plugin's storage against real files: the settings that a page may change for its site,
 * the folders that the user has agreed to, the record of files written for a site, and the check
 * that judges a write. Settings, answers and records are kept for each site apart. The engine's
 * KX_ calls come under the same rules through a check installed for the process, so the tests that
 * need it install it first and take it off at their end. Each test starts with the user data
 * folder deleted.
 */
#include "kxbase/KXResult.h"
#include "os/CodePage.h"
#include "plugin/com/Module.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SitePlaces.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/storage/WriteCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <shlobj.h>

namespace {

class Storage : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion returns from SetUp here, before the deletion below, and gtest then
        // skips the test's body.
        ASSERT_TRUE(std::getenv("TALMORA_BIN")) << "outside the rig this would delete the user's own recordings";
        std::filesystem::remove_all(KXGetUserDataDir());
    }

    // What the control wrote for the site, as it stands between processes.
    void WriteRecord(std::string_view text) const
    {
        // CREATE_ALWAYS replaces the file but makes no folder, so the site's folder has to be
        // there first.
        ASSERT_TRUE(KXCreateDirectoryPath(KXSiteDataDir(site)));
        ASSERT_TRUE(
            WriteAll(OpenFileHandle(KXSiteDataDir(site) + L"Written.lst", GENERIC_WRITE, 0, CREATE_ALWAYS), text));
    }

    // Below the user data folder, so SetUp deletes it too. Without that, the CREATE_NEW calls of
    // the tests would fail on files left by an earlier run.
    const std::wstring scratch = KXGetUserDataDir() + L"scratch\\";
    const PageSite site = PageSite::OfUrl(L"https://NVR.example/index.html");
    const PageSite other = PageSite::OfUrl(L"http://attacker.example:8080/");
};

} // namespace

TEST_F(Storage, AFreshProfileHasDefaultsAndKeepsWhatIsWrittenForEachSiteApart)
{
    // A site is named by scheme, host and port: the host goes to lower case, and the port that the
    // URL leaves out becomes 443, the default of https.
    EXPECT_TRUE(
        KXReadFolderPath(site, kSnapFolder).ends_with(LR"(\AppData\LocalLow\Talmora\SnapPath\https_nvr.example_443\)"));
    EXPECT_TRUE(KXReadFolderPath(other, kSnapFolder).ends_with(LR"(\SnapPath\http_attacker.example_8080\)"));
    EXPECT_TRUE(KXReadFolderPath(site, kTempFolder).ends_with(LR"(\Talmora\https_nvr.example_443\)"));
    EXPECT_EQ(KXReadRecordSize(site), 256);
    EXPECT_FALSE(CheckCustomFolder(site, kCutFolder));
    // Must come before the first write below: it shows that reading defaults makes no folder on
    // the disk.
    EXPECT_FALSE(KXDirectoryExists(KXGetUserDataDir()));

    EXPECT_TRUE(KXWriteRecordSize(site, 64));
    // Set without a closing backslash and read back with one. The user's answer below is recorded
    // in that second form.
    EXPECT_TRUE(KXWriteFolderPath(site, kCutFolder, LR"(C:\My cuts)"));
    EXPECT_TRUE(CheckCustomFolder(site, kCutFolder));
    EXPECT_EQ(KXReadFolderPath(site, kCutFolder), LR"(C:\My cuts\)");
    EXPECT_FALSE(CheckCustomFolder(other, kCutFolder));
    EXPECT_EQ(KXReadRecordSize(other), 256);
    // A folder that the page set counts only once the user has agreed to it.
    EXPECT_EQ(KXBuildLocalFileUrl(site, {.withSize = true, .folderType = kCutFolder}), std::nullopt);
    KXRecordFolderAnswer(site, LR"(C:\My cuts\)", true);
    EXPECT_EQ(KXBuildLocalFileUrl(site, {.withSize = true, .folderType = kCutFolder}),
              R"(filew://local/type=rec&size=64&format=kvr&pathname=C:\My cuts\)");
    // The other site has set no folder of its own, so it gets its URL without any answer from the
    // user, with the default size and folder.
    EXPECT_EQ(KXBuildLocalFileUrl(other, {.withSize = true, .folderType = kCutFolder}),
              "filew://local/type=rec&size=256&format=kvr&pathname=" +
                  os::WideToAnsi(KXReadFolderPath(other, kCutFolder)));
    EXPECT_EQ(KXBuildLocalFileUrl(site, {.folderType = 5}), std::nullopt);
}

TEST_F(Storage, AFolderSettingCannotChangeAnythingElse)
{
    // The line break would start a second setting, the & would add a parameter to the URL, in
    // which & parts the fields, and MAX_PATH letters are too long for a path.
    for (const std::wstring& text :
         {std::wstring(L"C:\\a\r\nRecordSize=1"), std::wstring(L"C:\\a&filename=x.exe"), std::wstring(MAX_PATH, L'a')})
        EXPECT_FALSE(KXWriteFolderPath(site, kRecordFolder, text));
    // The temporary folder is not the page's to set, however plain the path.
    EXPECT_FALSE(KXWriteFolderPath(site, kTempFolder, L"C:\\a"));
    EXPECT_FALSE(CheckCustomFolder(site, kRecordFolder));

    const std::wstring startup = KXGetShellFolder(CSIDL_STARTUP | CSIDL_FLAG_CREATE);
    // The result is not looked at: whether or not the setting was taken, no URL may come of it,
    // even after the user's yes.
    KXWriteFolderPath(site, kRecordFolder, startup);
    KXRecordFolderAnswer(site, startup, true);
    EXPECT_EQ(KXBuildLocalFileUrl(site, {}), std::nullopt);
}

TEST_F(Storage, TheEngineWritesInEveryOwnFolderOfASiteOfTheProcessAndReplacesOnlyWhatItMade)
{
    KXInstallWriteCheck();
    KXAddProcessSite(site);
    for (int type : {kTempFolder, kRecordFolder, kRemoteFolder, kSnapFolder, kPictureFolder, kCutFolder}) {
        const std::string folder = os::WideToAnsi(KXReadFolderPath(site, type));
        // The record is asked with the resolved wide path, while the engine's calls take the same
        // file in the ANSI code page.
        const std::wstring file = KXResolvePath(os::AnsiToWide(folder + "a.kvr"));
        // Asking has no effect on the record. Only the opening below enters the file there, and
        // for this site alone.
        EXPECT_TRUE(KX_MayWrite(folder + "a.kvr", KXFileKind::Recording)) << type;
        EXPECT_FALSE(KXWasWrittenFor(site, file)) << type << ": asked, and not yet made";
        os::File made;
        // The folders come first, as the engine's open is given a path whose folder may not exist
        // yet.
        ASSERT_TRUE(KX_MakeFolders(folder)) << type;
        ASSERT_EQ(KX_OpenForWriting(made, folder + "a.kvr", KXFileKind::Recording), kOk) << type;
        EXPECT_TRUE(KXWasWrittenFor(site, file)) << type;
        EXPECT_FALSE(KXWasWrittenFor(other, file)) << type;
    }
    // No answer has been recorded for scratch at this point. The same folder passes further down,
    // once the user has agreed to it.
    EXPECT_FALSE(KX_MayWrite(os::WideToAnsi(scratch) + "a.kvr", KXFileKind::Recording)) << "no site's folder";

    // A file of the user's in an agreed folder stays as it is.
    ASSERT_TRUE(KXCreateDirectoryPath(scratch));
    KXRecordFolderAnswer(site, scratch, true);
    ASSERT_TRUE(WriteAll(OpenFileHandle(scratch + L"mine.kvr", GENERIC_WRITE, 0, CREATE_NEW), "mine"));
    // The file is there and was not written for the site, so it is refused, while a name that is
    // still free in the same folder is allowed.
    EXPECT_FALSE(KX_MayWrite(os::WideToAnsi(scratch) + "mine.kvr", KXFileKind::Recording));
    EXPECT_TRUE(KX_MayWrite(os::WideToAnsi(scratch) + "new.kvr", KXFileKind::Recording));
    KX_SetWriteCheck(nullptr);
}

// A file that could not be made leaves no record, which would let the site read or replace whatever later has its
// name; one that takes its name when whole is the site's under that name, the free one beside a file of the user's.
TEST_F(Storage, OnlyAFileThatWasMadeOrNamedIsRecordedAsTheSites)
{
    KXInstallWriteCheck();
    KXAddProcessSite(site);
    ASSERT_TRUE(KXCreateDirectoryPath(scratch));
    KXRecordFolderAnswer(site, scratch, true);
    const std::string folder = os::WideToAnsi(scratch);
    // A plain file in the place of a folder: nothing can be opened below it, so the open is
    // allowed by the check and still fails.
    ASSERT_TRUE(WriteAll(OpenFileHandle(scratch + L"blocked", GENERIC_WRITE, 0, CREATE_NEW), "a file"));
    os::File file;
    EXPECT_EQ(KX_OpenForWriting(file, folder + "blocked\\a.kvr", KXFileKind::Recording), kFileNotOpened);
    EXPECT_FALSE(KXWasWrittenFor(site, scratch + L"blocked\\a.kvr"));

    ASSERT_TRUE(WriteAll(OpenFileHandle(scratch + L"taken.kvr", GENERIC_WRITE, 0, CREATE_NEW), "the user's"));
    for (const std::string name : {"free.kvr", "taken.kvr"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(KX_OpenUnfinished(file, folder + name, KXFileKind::Recording), kOk);
        // Asked while the file is open, and closed before the renaming, since Windows refuses to
        // rename a file that is open without delete sharing.
        const std::string written = KX_WrittenPath(file, folder + name + kUnfinishedSuffix);
        ASSERT_TRUE(file.Close());
        // free.kvr has no file in its way and takes its name. taken.kvr is the user's, so the
        // finished file keeps its unfinished name and the site gains no claim to the user's file.
        EXPECT_EQ(KX_TakeFinalName(written, KXFileKind::Recording), name == "free.kvr");
        EXPECT_EQ(KXWasWrittenFor(site, scratch + os::AnsiToWide(name)), name == "free.kvr");
    }
    // The loop left taken.kvr.part behind. It now goes to a free name, and the record follows the
    // new name, not the one that was first wanted.
    ASSERT_TRUE(KX_TakeNewName(folder + "taken.kvr.part", folder + "taken_2.kvr", KXFileKind::Recording));
    EXPECT_TRUE(KXWasWrittenFor(site, scratch + L"taken_2.kvr"));
    EXPECT_FALSE(KXWasWrittenFor(site, scratch + L"taken.kvr"));
    KX_SetWriteCheck(nullptr);
}

TEST_F(Storage, FoldersAreMadeWithTheirParentsAndExistWhateverTheirAttributes)
{
    const std::wstring folder = scratch + L"a\\.hidden";
    ASSERT_TRUE(KXCreateDirectoryPath(folder + L"\\"));
    // Makes sure that the case is a real one: Wine reports a name with a leading dot as hidden, so
    // a test for equality with the directory attribute alone would miss this folder.
    ASSERT_NE(GetFileAttributesW(folder.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(KXDirectoryExists(folder));
    EXPECT_FALSE(KXFileExists(folder));

    // The whole path is too long although its parent is not. The call must fail without leaving
    // the parent behind.
    EXPECT_FALSE(KXCreateDirectoryPath(scratch + L"long\\" + std::wstring(220, L'x')));
    EXPECT_FALSE(KXDirectoryExists(scratch + L"long"));
}

TEST_F(Storage, TheWriteCheckJudgesTheFileThatAPathReallyNames)
{
    ASSERT_TRUE(KXCreateDirectoryPath(scratch));
    // The folder need not exist for its path to be judged.
    EXPECT_TRUE(KXIsSafeToWrite(scratch + L"new folder\\table.xls", KXFileKind::Text));
    EXPECT_TRUE(KXIsSafeToWrite(std::string("C:/table.xls"), KXFileKind::Text));
    EXPECT_EQ(KXResolvePath(L"C:/nowhere/../new/table.xls"), LR"(C:\new\table.xls)");
    // Windows drops the closing dot of "x.exe.", and the next two names also resolve to x.exe.
    // "x.txt:s" names a stream within a file, "nul" a device, and x.jpg is a picture where text is
    // asked for.
    for (const wchar_t* name : {L"x.exe", L"x.exe.", L"x.exe\\.", L"x.exe\\a\\..", L"x.txt:s", L"nul", L"x.jpg"})
        EXPECT_FALSE(KXIsSafeToWrite(scratch + name, KXFileKind::Text)) << name;
    // Ten characters: five of x.exe, the null and four of .txt. A Windows call would stop at the
    // null and open x.exe, though the string ends in .txt.
    EXPECT_FALSE(KXIsSafeToWrite(scratch + std::wstring(L"x.exe\0.txt", 10), KXFileKind::Text));
    // These prefixes lead past the usual Win32 handling of a path, so they are refused even before
    // an ordinary one.
    for (const wchar_t* prefix : {L"\\??\\", L"\\\\?\\", L"\\\\.\\"})
        EXPECT_FALSE(KXIsSafeToWrite(prefix + scratch + L"x.txt", KXFileKind::Text)) << prefix;
    EXPECT_FALSE(KXIsSafeToWrite(std::wstring(LR"(\\?\GLOBALROOT\Device\HarddiskVolume1\x.txt)"), KXFileKind::Text));

    // A short name may hide the kind of the file that it names.
    const std::wstring hidden = scratch + L"longrecording.kvr1";
    // The file has to exist, as GetShortPathNameW looks up the name on the disk. The short form
    // keeps three letters of the extension, so .kvr1 shows as .KVR.
    ASSERT_TRUE(OpenFileHandle(hidden, GENERIC_WRITE, 0, CREATE_NEW));
    wchar_t shortName[MAX_PATH]{};
    ASSERT_GT(GetShortPathNameW(hidden.c_str(), shortName, MAX_PATH), 0u);
    ASSERT_TRUE(std::wstring(shortName).ends_with(L".KVR")) << shortName;
    EXPECT_FALSE(KXIsSafeToWrite(std::wstring(shortName), KXFileKind::Recording));
}

TEST_F(Storage, NothingIsWrittenWhereWindowsOrOfficeRunsWhatItFinds)
{
    const std::wstring startup = KXGetShellFolder(CSIDL_STARTUP | CSIDL_FLAG_CREATE);
    wchar_t shortName[MAX_PATH]{};
    ASSERT_GT(GetShortPathNameW(startup.c_str(), shortName, MAX_PATH), 0u);
    // Without a short name that differs, the second entry of the list below would only repeat the
    // first.
    ASSERT_NE(startup, shortName);
    const std::wstring roaming = KXGetShellFolder(CSIDL_APPDATA);
    // One place in several spellings: the third entry goes up and back into Startup with a closing
    // dot and then below it, the fourth ends in a space and a dot. Each must be refused like the
    // plain path.
    for (const std::wstring& folder :
         {startup, std::wstring(shortName), startup + L"\\..\\Startup.\\new", startup + L" .",
          KXGetShellFolder(CSIDL_COMMON_STARTUP | CSIDL_FLAG_CREATE), roaming + LR"(\Microsoft\Excel\XLSTART)",
          roaming + LR"(\Microsoft\Templates)", roaming + LR"(\Microsoft\Word\STARTUP)",
          KXGetShellFolder(CSIDL_WINDOWS) + L"\\system32", KXGetShellFolder(CSIDL_PROGRAM_FILES)}) {
        EXPECT_FALSE(KXIsSafeToWrite(folder + L"\\x.jpg", KXFileKind::Picture)) << folder;
        EXPECT_FALSE(KXIsSafeFolder(folder)) << folder;
    }
    // Only the startup folder and what is below it are barred, not the folder that holds it.
    EXPECT_TRUE(KXIsSafeFolder(KXGetShellFolder(CSIDL_STARTUP).append(L"\\..")));

    // The control's own folder takes only the logos, each a folder below it.
    const std::wstring own = com::ModuleFolder();
    EXPECT_TRUE(KXIsSafeToWrite(own + L"C1\\logo.png", KXFileKind::Picture));
    // Refused in turn: text in the folder itself, text where a logo may go, and a picture two
    // folders down instead of one.
    for (const auto& [name, kind] : {std::pair(L"TalmoraConfig.xml", KXFileKind::Text),
                                     {L"C1\\x.txt", KXFileKind::Text},
                                     {L"C1\\a\\logo.png", KXFileKind::Picture}})
        EXPECT_FALSE(KXIsSafeToWrite(own + name, kind)) << name;
    EXPECT_FALSE(KXIsSafeFolder(own));

    // The engine asks the same check, with the path in the ANSI code page, even where a site may write.
    KXInstallWriteCheck();
    KXAddProcessSite(site);
    // The user's yes for the startup folder does not lift the bar on it. The yes for scratch opens
    // that folder to recordings, but not to a.exe.
    KXRecordFolderAnswer(site, startup, true);
    KXRecordFolderAnswer(site, scratch, true);
    EXPECT_FALSE(KX_MayWrite(os::WideToAnsi(startup) + "\\a.kvr", KXFileKind::Recording));
    EXPECT_FALSE(KX_MayWrite(os::WideToAnsi(scratch) + "a.exe", KXFileKind::Recording));
    EXPECT_TRUE(KX_MayWrite(os::WideToAnsi(scratch) + "a.kvr", KXFileKind::Recording));
    KX_SetWriteCheck(nullptr);
}

TEST_F(Storage, TheRecordOfWrittenFilesForgetsFilesThatAreGoneAndThenTheOldestOnceItIsFull)
{
    // In folders of a hundred, as Wine looks through a whole folder for a name that is not there.
    constexpr size_t kPerFolder = 100;
    // Number 250 is scratch\2\250.jpg.
    const auto file = [&](size_t number) {
        return scratch + std::to_wstring(number / kPerFolder) + L"\\" + std::to_wstring(number) + L".jpg";
    };
    // Runs one past the limit, so that there is a real file to add to a full record. A folder is
    // made at each hundredth number, before its first file.
    for (size_t number = 0; number <= kMostWrittenFiles; ++number) {
        ASSERT_TRUE(number % kPerFolder != 0 || KXCreateDirectoryPath(KXGetDirectoryPart(file(number))));
        ASSERT_TRUE(OpenFileHandle(file(number), GENERIC_WRITE, 0, CREATE_NEW));
    }
    std::string full;
    for (size_t number = 0; number < kMostWrittenFiles; ++number)
        full += os::WideToUtf8(file(number)) + "\n";

    // When every file is still there, the oldest go.
    WriteRecord(full);
    KXRecordWrittenFile(site, file(kMostWrittenFiles));
    std::vector<std::wstring> written = KXWrittenFiles(site);
    // More than the one oldest entry goes, but less than half of them, so a full record is not cut
    // again at the next file.
    EXPECT_LT(written.size(), kMostWrittenFiles);
    EXPECT_GT(written.size(), kMostWrittenFiles / 2);
    EXPECT_FALSE(KXWasWrittenFor(site, file(0)));
    EXPECT_TRUE(KXWasWrittenFor(site, file(kMostWrittenFiles - 1)));
    EXPECT_EQ(written.back(), file(kMostWrittenFiles));
    // The first call repeats an entry and adds none. The second brings back file 0, which had been
    // dropped, so the count grows by one.
    KXRecordWrittenFile(site, file(kMostWrittenFiles));
    KXRecordWrittenFile(site, file(0));
    EXPECT_EQ(KXWrittenFiles(site).size(), written.size() + 1) << "each file once";

    // Files that are gone go first.
    for (size_t number = 1; number < kMostWrittenFiles; number += 2)
        DeleteFileW(file(number).c_str());
    WriteRecord(full);
    KXRecordWrittenFile(site, file(kMostWrittenFiles));
    written = KXWrittenFiles(site);
    EXPECT_EQ(written.size(), kMostWrittenFiles / 2 + 1);
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), KXFileExists)) << "only files that are there";
    // The oldest entry stays this time, since dropping the files that are gone made room enough.
    EXPECT_TRUE(KXWasWrittenFor(site, file(0)));
    EXPECT_TRUE(KXWasWrittenFor(site, file(kMostWrittenFiles)));
}

TEST_F(Storage, ATornOrForeignRecordOfWrittenFilesNamesNothingAndStaysUsable)
{
    const std::wstring kept = scratch + L"kept.jpg";
    const std::wstring torn = scratch + L"torn";
    // A write that was cut short ends the record without a line end, and a line of no path names no file.
    const std::string junk[] = {std::string("C:\\x.jpg\0.txt", 13),       "relative.jpg",     "\\\\?\\C:\\x.jpg",
                                "C:\\" + std::string(5000, 'x') + ".jpg", "C:\\\xFF\xFE.jpg", "C:\\aux.jpg"};
    std::string record = os::WideToUtf8(kept) + "\n";
    for (const std::string& line : junk)
        record += line + "\n";
    WriteRecord(record + os::WideToUtf8(torn));
    EXPECT_EQ(KXWrittenFiles(site), std::vector{kept});
    EXPECT_FALSE(KXWasWrittenFor(site, torn));

    const std::wstring next = scratch + L"next.jpg";
    // The new line must not be joined to the torn one, which would make a single false path of
    // both, nor may it complete the torn one into an entry.
    KXRecordWrittenFile(site, next);
    EXPECT_EQ(KXWrittenFiles(site), (std::vector{kept, next}));
    EXPECT_FALSE(KXWasWrittenFor(site, torn));
    EXPECT_FALSE(KXWasWrittenFor(site, torn + next));

    // Of a record far larger than any that the control keeps, only the newest lines are read.
    WriteRecord(std::string(64 << 20, 'x') + "\n" + os::WideToUtf8(kept) + "\n");
    EXPECT_EQ(KXWrittenFiles(site), std::vector{kept});
    KXRecordWrittenFile(site, next);
    EXPECT_TRUE(KXWasWrittenFor(site, next));
}
