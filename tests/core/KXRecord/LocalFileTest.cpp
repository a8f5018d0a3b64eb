/*
 * Checks how local files get their names and how they come to be on disk. The name tests feed a
 * source URL or a file description together with a local URL to the builders and compare whole
 * paths, and the file tests create recordings and pictures in a temporary folder and look at what
 * is left there. Several of them install a write check, which is shared by the whole process and
 * answers through globals, so each takes it out again before it ends. The remaining tests cover
 * bitmaps and which interface the module makes for a name and a URL.
 */
#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXLocalFile.h"
#include "KXMedia/KXLocalUrl.h"
#include "KXMedia/KXPartNames.h"
#include "Recording.h"
#include "support/Process.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

// The folder's name holds an equals sign and looks like a key itself; the expected paths show that
// it must come through whole.
const std::string kRecordUrl = "filew://local/type=rec&size=256&format=kvr&pathname=time=9";
const std::string kPictureUrl = "filew://local/type=pic&format=jpg&pathname=pics";
// The 250 milliseconds show in the names of pictures, as T100000.250Z, and are left out of those
// of recordings, as T100000Z.
const CKXTime kStart = CKXTime::FromFields(2024, 3, 5, 10, 0, 0, 250);
const CKXTime kEnd = CKXTime::FromFields(2024, 3, 5, 10, 30, 0);

std::string WithSlashes(std::string path)
{
    // Lets the expected paths be written with slashes on every platform.
    std::replace(path.begin(), path.end(), os::kPathSeparator, '/');
    return path;
}

TEST(LocalNames, OfLiveStreamsStayInsideTheirFolder)
{
    // A null path marks a pair that is refused. The host, or the cloudid in its place, names both
    // the folder and the file: colons, backslashes, control characters and a dot at the end become
    // dashes, and a name that Windows keeps for a device gets an underscore in front. Names of
    // nothing but dots and blanks are refused, as is a local URL without a folder or a format. An
    // own filename goes straight into the folder, without one for the host.
    const struct {
        std::string source;
        std::string local;
        const char* path;
    } cases[] = {
        {"zuta://u:p@nvr:1/mode=real&idc=3&ids=1", kRecordUrl, "time=9/nvr/nvr_03_01_20240305T100000Z.kvr"},
        {"rtsp://[::1]/live", kPictureUrl, "pics/[--1]/[--1]_00_00_20240305T100000.250Z.jpg"},
        {"mrvs://h/cloudid=..\\a:b?/idc=1", kRecordUrl, "time=9/..-a-b-/..-a-b-_01_00_20240305T100000Z.kvr"},
        {"zuta://nvr/", kRecordUrl + "&filename=own.kvr", "time=9/own.kvr"},
        {"rtsp://Con/live", kRecordUrl, "time=9/_Con/_Con_00_00_20240305T100000Z.kvr"},
        {"mrvs://h/cloudid=lpt1.a\x01 . /", kRecordUrl, "time=9/_lpt1.a----/_lpt1.a----_00_00_20240305T100000Z.kvr"},
        {"mrvs://h/cloudid=Startup./", kPictureUrl, "pics/Startup-/Startup-_00_00_20240305T100000.250Z.jpg"},
        {"mrvs://h/cloudid=../", kRecordUrl, nullptr},
        {"mrvs://h/cloudid= . /", kRecordUrl, nullptr},
        {"zuta://./", kRecordUrl, nullptr},
        {"zuta://nvr/", "filew://local/type=rec&format=kvr&", nullptr},
        {"zuta://nvr/", "filew://local/type=rec&pathname=x", nullptr},
    };
    for (const auto& sample : cases) {
        KXRecordTarget target;
        EXPECT_EQ(KX_BuildRecordFileName(sample.source, sample.local, &kStart, target),
                  sample.path ? kOk : kBadArgument);
        // A refusal leaves the path of the target empty.
        EXPECT_EQ(WithSlashes(target.path), sample.path ? sample.path : "");
    }

    KXRecordTarget target;
    // Without a start time the limits are still read. The size comes from the URL, and the time=9
    // within the folder's name is not taken for a limit in seconds.
    KX_BuildRecordFileName("zuta://nvr/", kRecordUrl, nullptr, target);
    EXPECT_EQ(target.splitMegabytes, 256u);
    EXPECT_EQ(target.splitSeconds, 0u);
}

// Stands in for the control's check.
std::vector<std::pair<std::string, KXFileKind>> g_asked;
std::optional<std::string> RefuseAll(const std::string& path, KXFileKind kind)
{
    // Keeps each question in order, so the test sees both what was asked and that nothing else
    // was.
    g_asked.emplace_back(path, kind);
    return std::nullopt;
}

// Answers with the path as it was checked, as the control does with links resolved.
std::string g_checkedPath;
std::optional<std::string> AnswerChecked(const std::string&, KXFileKind)
{
    // The path asked about is ignored, so the global has to be set before a file is made.
    return g_checkedPath;
}

TEST(LocalFiles, AreMadeOnlyWhereTheWriteCheckAllowsAndNoFolderIsMadeBefore)
{
    const test::TempFolder folder;
    const std::string kvr = test::LocalPath(folder.Path("new/a.kvr"));
    const std::string jpg = test::LocalPath(folder.Path("b.jpg"));
    KX_SetWriteCheck(&RefuseAll);
    os::File file;
    // The blank in front is gone by the time that the check is asked: the list below holds the
    // path without it.
    EXPECT_EQ(KX_CreateFile(file, " " + kvr, KXFileKind::Recording), kBadArgument);
    const KXPtr<CPacket> picture = CPacket::Create(kFramePicture, kCodecJpeg, AsBytes("x"));
    EXPECT_EQ(KX_WritePictureFile(jpg.c_str(), picture.Get()), kBadArgument);
    // Left in place, the check would refuse files in the tests that run later in this process.
    KX_SetWriteCheck(nullptr);

    EXPECT_THAT(g_asked,
                testing::ElementsAre(std::pair(kvr, KXFileKind::Recording), std::pair(jpg, KXFileKind::Picture)));
    EXPECT_TRUE(folder.Files().empty());
    EXPECT_FALSE(os::FolderExists(test::LocalPath(folder.Path("new"))));
    // The same path works once the check is gone, so the refusals above came from the check alone.
    EXPECT_EQ(KX_CreateFile(file, kvr, KXFileKind::Recording), kOk);
}

TEST(LocalNames, OfTwoStreamsOfOneHostNeverMeet)
{
    const test::TempFolder folder;
    const std::string url = "filew://local/type=rec&format=kvr&pathname=" + test::LocalPath(folder.Path());
    // Both sources have the same host, channel and start, and so the same name. The file is
    // created within the loop because the first must exist for the second to become _2.
    for (const char* source : {"rtsp://nvr/front", "rtsp://nvr/back"}) {
        KXRecordTarget target;
        ASSERT_EQ(KX_BuildRecordFileName(source, url, &kStart, target), kOk);
        os::File file;
        ASSERT_EQ(KX_CreateFile(file, target.path, KXFileKind::Recording), kOk);
    }
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"nvr/nvr_00_00_20240305T100000Z.kvr", "nvr/nvr_00_00_20240305T100000Z_2.kvr"}));
}

TEST(LocalNames, OfRecordFilesCountChannelsFromOne)
{
    CKXFileDesc file;
    // The 2 that begins the filename comes out as channel 03, and idx shows up only in the name of
    // a picture, as _7.
    file.m_uri = "zuta://nvr/mode=file&filename=2_2024&idx=7&";
    file.m_start = kStart;
    file.m_end = kEnd;
    // Both times are null unless given, and the times of the description are then used.
    const auto name = [&](const std::string& localUrl, const CKXTime* start = nullptr, const CKXTime* end = nullptr) {
        std::string path;
        EXPECT_EQ(KX_BuildLocalFileName(file, localUrl, start, end, path), kOk);
        return WithSlashes(path);
    };
    EXPECT_EQ(name(kRecordUrl), "time=9/nvr/nvr_03_20240305T100000Z20240305T103000Z.kvr");
    // One time passed in is enough to set aside those of the description: with an end alone, the
    // name holds just that end.
    EXPECT_EQ(name(kRecordUrl, nullptr, &kEnd), "time=9/nvr/nvr_03_20240305T103000Z.kvr");
    EXPECT_EQ(name(kPictureUrl), "pics/nvr/nvr_03_20240305T100000.250Z_7.jpg");
    // An own name replaces the built one, and the host's folder with it.
    file.m_ownName = "own.jpg";
    EXPECT_EQ(name(kPictureUrl), "pics/own.jpg");
}

TEST(LocalNames, OfNumberedPartsChangeOnlyTheFileName)
{
    // A time after the last underscore is no part number, so _2 is added behind it, while the _1
    // of the next case is replaced. The underscore in a folder's name is left alone.
    EXPECT_EQ(KX_ReplacePartNumber("d/a_20240101T101010Z.kvr", 2), "d/a_20240101T101010Z_2.kvr");
    EXPECT_EQ(KX_ReplacePartNumber("d/rec_1.kvr", 2), "d/rec_2.kvr");
    EXPECT_EQ(KX_ReplacePartNumber("my_videos/rec.kvr", 3), "my_videos/rec_3.kvr");
    // The only dot belongs to the folder. A file name without an extension gives an empty result.
    EXPECT_EQ(KX_ReplacePartNumber("my.videos/rec", 2), "");
}

TEST(PictureFile, ABitmapWithPaddedRowsReadsBackInFfmpeg)
{
    const test::TempFolder folder;
    // Three rows of two pixels, three bytes each, with no padding between the rows.
    const std::string pixels = "abcdef"
                               "ghijkl"
                               "mnopqr";
    const KXPtr<CPacket> picture = CPacket::Create(kFramePicture, kPictureFileRgb24, AsBytes(pixels));
    picture->SetWidth(2);
    picture->SetHeight(3);
    ASSERT_EQ(KX_WritePictureFile(test::LocalPath(folder.Path("a.bmp")).c_str(), picture.Get()), kOk);
    // Rows in a bitmap are padded to a multiple of four, so six bytes take eight: 54 bytes of
    // headers and 3 times 8 of pixels.
    EXPECT_EQ(test::ReadBytes(folder.Path("a.bmp")).size(), 54u + 3 * 8);
    // Getting the same bytes back as bgr24 shows that the packet holds blue first and its top row
    // first.
    EXPECT_EQ(test::Run("ffmpeg -v error -i " + folder.Path("a.bmp") + " -pix_fmt bgr24 -f rawvideo -"), pixels);

    const std::string refused = test::LocalPath(folder.Path("b.bmp"));
    // Four rows would need 24 bytes and the payload has 18.
    picture->SetHeight(4);
    EXPECT_EQ(KX_WritePictureFile(refused.c_str(), picture.Get()), kBadArgument);
    picture->SetMediaType(kCodecH264);
    EXPECT_EQ(KX_WritePictureFile(refused.c_str(), picture.Get()), kNotSupported);
    // Neither refusal leaves a file behind.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"a.bmp"});
}

TEST(RecordModule, MakesOnlyWhatNameSchemeHostAndFormatAgreeOn)
{
    // An empty last field means that nothing is made. Case does not matter in names and URLs, the
    // format must be closed by an ampersand, and jpg can be written but not read.
    const struct {
        const char* name;
        const char* url;
        const char* made;
    } cases[] = {
        {"ikxstreamfilew", "FILEW://Local/format=jpg&", "jpg"},
        {"IKXStreamFileR", "filer://local/format=avi&", "avi"},
        {"IKXStreamFileR", "filer://local/format=jpg&", ""},
        {"IKXStreamFileR", "filew://local/format=kvr&", ""},
        {"IKXStreamFileW", "filew://other/format=kvr&", ""},
        {"IKXStreamFileW", "filew://local/format=kvr", ""},
        {nullptr, "filew://local/format=kvr&", ""},
        {"IKXStreamFileW", nullptr, ""},
    };
    for (const auto& sample : cases) {
        const KXPtr<IKXInterface> made = KXRecord_CreateInterface(sample.name, sample.url);
        // A null result is compared as an empty string, and a made one by its scheme, which is the
        // format.
        EXPECT_STREQ(made ? made->GetScheme() : "", sample.made);
    }
}

} // namespace

TEST(LocalFiles, AreOpenedByThePathThatTheWriteCheckGives)
{
    const test::TempFolder folder;
    g_checkedPath = test::LocalPath(folder.Path("checked/a.kvr"));
    KX_SetWriteCheck(&AnswerChecked);
    os::File file;
    EXPECT_EQ(KX_CreateFile(file, test::LocalPath(folder.Path("named/a.kvr")), KXFileKind::Recording), kOk);
    file.Close();
    g_checkedPath = test::LocalPath(folder.Path("checked/b.jpg"));
    const KXPtr<CPacket> picture = CPacket::Create(kFramePicture, kCodecJpeg, AsBytes("x"));
    EXPECT_EQ(KX_WritePictureFile(test::LocalPath(folder.Path("named/b.jpg")).c_str(), picture.Get()), kOk);
    KX_SetWriteCheck(nullptr);
    // Nothing was made under the named folder: the answer of the check replaces the path that was
    // asked for.
    EXPECT_THAT(folder.Files(), testing::ElementsAre("checked/a.kvr", "checked/b.jpg"));
}

// Refuses every path but the one that it answers with.
std::optional<std::string> AllowOnlyChecked(const std::string& path, KXFileKind)
{
    // A path under "named" passes and is sent to the checked one. The place behind the link,
    // elsewhere/a.kvr, matches neither condition, so a question about it is refused.
    return path == g_checkedPath || path.find("named") != std::string::npos ? std::optional(g_checkedPath)
                                                                            : std::nullopt;
}

TEST(LocalFiles, WhatWasOpenedElsewhereThanItWasCheckedIsRefusedAndGone)
{
    const test::TempFolder folder;
    // The target of the link has to exist before the link is made.
    std::filesystem::create_directories(test::LocalPath(folder.Path("elsewhere")));
    // The checked folder is a link to another one by the time that the file is opened.
    const test::SymbolicLink checked(folder.Path("elsewhere"), folder.Path("checked"));
    g_checkedPath = test::LocalPath(folder.Path("checked/a.kvr"));
    KX_SetWriteCheck(&AllowOnlyChecked);
    os::File file;
    EXPECT_EQ(KX_CreateFile(file, test::LocalPath(folder.Path("named/a.kvr")), KXFileKind::Recording), kBadArgument);
    g_checkedPath = test::LocalPath(folder.Path("checked/b.jpg"));
    const KXPtr<CPacket> picture = CPacket::Create(kFramePicture, kCodecJpeg, AsBytes("x"));
    EXPECT_EQ(KX_WritePictureFile(test::LocalPath(folder.Path("named/b.jpg")).c_str(), picture.Get()), kBadArgument);
    KX_SetWriteCheck(nullptr);
    // Looks behind the link, where a file opened through it would have landed: none may stay there
    // after the refusal.
    EXPECT_TRUE(std::filesystem::is_empty(test::LocalPath(folder.Path("elsewhere"))));
}
