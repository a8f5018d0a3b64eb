#include "os/File.h"
#include "os/CodePage.h"
#include "os/Library.h"
#include "support/Folders.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Mode = os::File::Mode;

TEST(File, ReachesBeyondFourGigabytes)
{
    constexpr uint64_t kFar = (uint64_t(1) << 32) + 5;
    const test::TempFolder folder;
    const std::string path = test::LocalPath(folder.Path("sparse"));
    os::File file;
    ASSERT_TRUE(file.Open(path, Mode::Create));
    ASSERT_TRUE(file.Seek(kFar) && file.Write(std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(file.Tell(), kFar + 3);
    EXPECT_EQ(os::FileSize(path), kFar + 3);

    std::array<uint8_t, 4> read{};
    ASSERT_TRUE(file.Seek(kFar + 1));
    EXPECT_EQ(file.Read(read), 2u);
    EXPECT_EQ(read, (std::array<uint8_t, 4>{2, 3, 0, 0}));
    ASSERT_TRUE(file.Truncate(7));
    EXPECT_EQ(file.Size(), 7u);
}

TEST(File, OpensOnlyWhatItsModeAllows)
{
    const test::TempFolder folder;
    const std::string path = test::LocalPath(folder.Path("a"));
    os::File file;
    EXPECT_FALSE(file.Open(path, Mode::Read));
    EXPECT_FALSE(file.Open(path, Mode::Update));
    EXPECT_FALSE(file.Open(test::LocalPath(folder.Path()), Mode::Read));
    ASSERT_TRUE(os::WriteWholeFile(path, "kept"));
    EXPECT_FALSE(file.Open(path, Mode::CreateNew));
    ASSERT_TRUE(file.Open(path, Mode::Read));
    EXPECT_FALSE(file.Write(std::array<uint8_t, 1>{}));
    EXPECT_EQ(os::ReadWholeFile(path), "kept");
}

TEST(File, IsDiscardedAndRenamedWithoutReplacingAnother)
{
    const test::TempFolder folder;
    const std::string made = test::LocalPath(folder.Path("made"));
    const std::string other = test::LocalPath(folder.Path("other"));
    os::File file;
    ASSERT_TRUE(file.Open(made, Mode::CreateNew) && file.Write(std::array<uint8_t, 1>{}));
    file.Discard();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(os::FileExists(made));

    ASSERT_TRUE(os::WriteWholeFile(made, "made") && os::WriteWholeFile(other, "other"));
    EXPECT_FALSE(os::RenameFileAsNew(made, other));
    EXPECT_EQ(os::ReadWholeFile(other), "other");
    EXPECT_TRUE(os::RenameFileAsNew(made, test::LocalPath(folder.Path("new"))));
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"new", "other"}));
}

// A volume that keeps no streams would otherwise get a file of the stream's name beside the file.
TEST(File, WritesANamedStreamOnlyAsPartOfItsFile)
{
    constexpr std::string_view kMark = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const test::TempFolder folder;
    const std::string path = test::LocalPath(folder.Path("marked"));
    os::File file;
    ASSERT_TRUE(file.Open(path, Mode::CreateNew) && file.Write(std::array<uint8_t, 4>{'b', 'o', 'd', 'y'}));
    const bool isMarked = file.WriteNamedStream("Zone.Identifier", kMark);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"marked"});
    EXPECT_EQ(os::ReadWholeFile(path), "body");
    if (isMarked) {
        EXPECT_EQ(os::ReadWholeFile(path + ":Zone.Identifier"), kMark);
    }
}

TEST(Folders, AreMadeWithTheirParentsButNotThroughAFile)
{
    const test::TempFolder folder;
    const std::string deep = test::LocalPath(folder.Path("a/b/c"));
    EXPECT_GT(os::FreeSpace(deep).value_or(0), 0u);
    ASSERT_TRUE(os::MakeFolders(deep));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(deep, "file"), "x"));
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"a/b/c/file"});
    EXPECT_FALSE(os::MakeFolders(os::JoinPath(deep, "file/d")));
}

TEST(CodePage, ConvertsUtf8OfEveryLength)
{
    const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xA5";
    const std::wstring wide = L"a\u00E9\u4E2D\U0001F3A5";
    EXPECT_EQ(os::Utf8ToWide(utf8), wide);
    EXPECT_EQ(os::WideToUtf8(wide), utf8);
    EXPECT_EQ(os::Utf8ToWide("a\xFFz"), L"a\uFFFDz");
    EXPECT_EQ(os::WideToAnsi(os::AnsiToWide("plain")), "plain");
}

TEST(Library, FindsExportsOnlyWhileItIsOpen)
{
    os::Library library;
    int (*absolute)(int) = nullptr;
    EXPECT_FALSE(library.Open(os::ModuleFolder() + "missing"));
    EXPECT_FALSE(library.Find("abs", absolute));
    ASSERT_TRUE(library.Open("msvcrt.dll") || library.Open("libc.so.6"));
    ASSERT_TRUE(library.Find("abs", absolute));
    EXPECT_EQ(absolute(-3), 3);
    EXPECT_TRUE(os::FolderExists(os::ModuleFolder()));
}

} // namespace
