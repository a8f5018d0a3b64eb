#include "plugin/storage/ReadCheck.h"
#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/UserSettings.h"
#include "plugin/storage/WriteCheck.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr std::string_view kJpeg = "\xFF\xD8\xFF\xE0 a picture";

class ReadCheck : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("TALMORA_BIN")) << "outside the rig this would delete the user's own recordings";
        std::filesystem::remove_all(KXGetUserDataDir());
        ASSERT_TRUE(KXCreateDirectoryPath(snapshots) && KXCreateDirectoryPath(beside));
        readable.SetSite(site);
        Write(snapshots + L"a long picture name.jpg", kJpeg);
        Write(beside + L"another long name.jpg", kJpeg);
    }
    void TearDown() override { std::filesystem::remove_all(beside); }

    // As the control writes for the site, so that the file is the site's.
    void Write(const std::wstring& path, std::string_view bytes)
    {
        ASSERT_TRUE(WriteAll(OpenFileHandle(path, GENERIC_WRITE, 0, CREATE_ALWAYS), bytes));
        if (path.starts_with(snapshots))
            KXRecordWrittenFile(site, KXResolvePath(path));
    }
    static std::wstring ShortName(const std::wstring& path)
    {
        wchar_t name[MAX_PATH]{};
        EXPECT_GT(GetShortPathNameW(path.c_str(), name, MAX_PATH), 0u);
        EXPECT_NE(path, name);
        return name;
    }

    const PageSite site = PageSite::OfUrl(L"https://nvr.example/");
    const std::wstring snapshots = KXReadFolderPath(site, kSnapFolder);
    // Not one of the control's folders.
    const std::wstring beside = KXGetUserDataDir() + L"..\\Beside Talmora\\";
    SiteFiles readable;
};

} // namespace

TEST_F(ReadCheck, EveryNameOfAFileInAnOwnFolderGivesTheFileAndNoNameLeadsOut)
{
    const std::wstring picture = snapshots + L"a long picture name.jpg";
    const std::optional<std::wstring> resolved = readable.Check(picture, ReadPurpose::Picture);
    ASSERT_TRUE(resolved);
    for (const std::wstring& name : {ShortName(picture), picture + L". .", snapshots + L".\\A LONG PICTURE NAME.JPG"})
        EXPECT_EQ(readable.Check(name, ReadPurpose::Picture), resolved) << name;

    const std::wstring outside = beside + L"another long name.jpg";
    for (const std::wstring& name :
         {outside, ShortName(outside), snapshots + L"..\\..\\Beside Talmora\\another long name.jpg",
          L"\\\\?\\" + picture, L"\\??\\" + picture, L"\\\\.\\" + picture, L"\\\\?\\GLOBALROOT\\" + picture,
          picture + L":stream", picture + L"\\", std::wstring(L"x\0", 2) + picture, std::wstring()})
        EXPECT_FALSE(readable.Check(name, ReadPurpose::Picture)) << name;
}

TEST_F(ReadCheck, WhatTheUserChoseIsReadableInEveryKindAndNothingBesideIt)
{
    const std::wstring chosen = beside + L"notes.bin";
    Write(chosen, "notes");
    Write(beside + L"other.bin", "other");
    Write(snapshots + L"key.jpg", "-----BEGIN PRIVATE KEY-----");
    EXPECT_FALSE(readable.Check(chosen, ReadPurpose::AnyFile));

    readable.AddChosenFiles(L"C:\\nowhere\\a.jpg|" + ShortName(beside) + L"\\notes.bin");
    EXPECT_TRUE(readable.Check(chosen, ReadPurpose::AnyFile));
    EXPECT_FALSE(readable.Check(chosen, ReadPurpose::Picture)) << "not a picture";
    EXPECT_FALSE(readable.Check(beside + L"other.bin", ReadPurpose::AnyFile));
    EXPECT_FALSE(readable.Check(snapshots + L"key.jpg", ReadPurpose::AnyFile)) << "not of the control's kinds";
    EXPECT_TRUE(readable.Check(snapshots + L"a long picture name.jpg", ReadPurpose::AnyFile));

    readable.AddChosenFolder(beside);
    EXPECT_TRUE(readable.Check(beside + L"other.bin", ReadPurpose::AnyFile));
    EXPECT_TRUE(readable.MayRead(os::WideToAnsi(beside) + "other.bin", ReadPurpose::AnyFile));
}

TEST_F(ReadCheck, AFileIsTheSitesOnlyIfTheControlWroteItForTheSite)
{
    const std::wstring unrecorded = snapshots + L"put there by another program.jpg";
    ASSERT_TRUE(WriteAll(OpenFileHandle(unrecorded, GENERIC_WRITE, 0, CREATE_ALWAYS), kJpeg));
    EXPECT_FALSE(readable.Check(unrecorded, ReadPurpose::Picture)) << "a folder of the site alone makes no file its";

    // Another site knows the name, and even the folder, but the control wrote the file for the first one.
    SiteFiles other;
    other.SetSite(PageSite::OfUrl(L"http://attacker.example:8080/page"));
    EXPECT_TRUE(readable.Check(snapshots + L"a long picture name.jpg", ReadPurpose::Picture));
    EXPECT_FALSE(other.Check(snapshots + L"a long picture name.jpg", ReadPurpose::Picture));
    other.AddChosenFiles(beside + L"another long name.jpg");
    EXPECT_FALSE(readable.Check(beside + L"another long name.jpg", ReadPurpose::Picture)) << "chosen for the other";
}

TEST_F(ReadCheck, ALinkInAChosenFolderLeadsNowhereOutOfIt)
{
    const test::TempFolder folder;
    std::filesystem::create_directories(test::LocalPath(folder.Path("chosen/inside")));
    std::filesystem::create_directories(test::LocalPath(folder.Path("outside")));
    for (const char* name : {"chosen/inside/mine.jpg", "outside/secret.jpg", "secret.jpg"})
        test::WriteText(folder.Path(name), kJpeg);
    const test::SymbolicLink toFile(folder.Path("secret.jpg"), folder.Path("chosen/file.jpg"));
    const test::SymbolicLink toFolder(folder.Path("outside"), folder.Path("chosen/folder"));
    const test::SymbolicLink staysInside(folder.Path("chosen/inside/mine.jpg"), folder.Path("chosen/again.jpg"));
    const auto in = [&](const std::string& name) { return os::AnsiToWide(test::WinePath(folder.Path(name))); };
    readable.AddChosenFolder(in("chosen"));

    EXPECT_TRUE(readable.Check(in("chosen\\inside\\mine.jpg"), ReadPurpose::Picture));
    EXPECT_EQ(readable.Check(in("chosen\\again.jpg"), ReadPurpose::Picture),
              KXResolvePath(in("chosen\\inside\\mine.jpg")))
        << "a link that stays inside";
    for (const char* name : {"chosen\\file.jpg", "chosen\\folder\\secret.jpg"}) {
        for (ReadPurpose purpose : {ReadPurpose::Picture, ReadPurpose::AnyFile})
            EXPECT_FALSE(readable.Check(in(name), purpose)) << name;
    }
}
