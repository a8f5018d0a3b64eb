/*
 * Tests the import and export of device files through the SDK, with a simulated device on one side
 * and a temporary folder on the other. Exports are checked for what they leave on disk: the
 * complete file under its final name, or the old file untouched and nothing unfinished beside it.
 * The last test puts its own functions in place of the write rules, to see which paths are opened
 * and to refuse some of them.
 */
#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXWriteGate.h"
#include "os/File.h"
#include "support/Folders.h"

namespace GX_LIB {
namespace {

class DeviceFiles : public SdkFixture {
protected:
    // The folder comes first because the two paths below are built from it. They are only names;
    // no file exists until a test writes it.
    test::TempFolder m_folder;
    const std::string m_source = m_folder.Path("source");
    const std::string m_target = m_folder.Path("target");
};

TEST_F(DeviceFiles, AnImportComesBackUnchanged)
{
    const std::string configuration(AsText(Noise(50'000, 1)));
    const std::string certificate(AsText(Noise(5000, 2)));
    Login({});
    os::WriteWholeFile(m_source, configuration);
    ASSERT_TRUE(SDK_ImportDevFile(m_handle, m_source.c_str()));
    // The source is overwritten before anything is exported, so the configuration can only come
    // back from the device.
    os::WriteWholeFile(m_source, certificate);
    ASSERT_TRUE(SDK_ImportDevFileEx(m_handle, m_source.c_str(), 3));

    ASSERT_TRUE(SDK_ExportDevFile(m_handle, m_target.c_str()));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print 50,000 bytes of noise.
    EXPECT_TRUE(os::ReadWholeFile(m_target) == configuration);
    ASSERT_TRUE(SDK_ExportDevFileEx(m_handle, m_target.c_str(), 3));
    EXPECT_TRUE(os::ReadWholeFile(m_target) == certificate);
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("source", "target"));
    ExpectNoViolations();
}

TEST_F(DeviceFiles, ABadLocalFileFailsBeforeTheDeviceIsAsked)
{
    Login({});
    const auto expectFileError = [](bool succeeded) {
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(SDK_GetLastError(), SDK_ERR_FILE);
        // The error is cleared, or the next call could pass the check on the strength of this
        // one's code.
        SDK_SetLastError(0);
    };
    expectFileError(SDK_ImportDevFile(m_handle, nullptr));
    expectFileError(SDK_ImportDevFile(m_handle, m_source.c_str()));
    // An empty file, and one that is a single byte over 2 MiB. The import of kind 1 further down
    // is tried with one byte over 256 KiB.
    for (size_t size : {0, 2'097'153}) {
        os::WriteWholeFile(m_source, std::string(size, 'x'));
        expectFileError(SDK_ImportDevFile(m_handle, m_source.c_str()));
    }
    os::WriteWholeFile(m_source, std::string(262'145, 'x'));
    expectFileError(SDK_ImportDevFileEx(m_handle, m_source.c_str(), 1));
    expectFileError(SDK_ExportDevFile(m_handle, nullptr));
    expectFileError(SDK_ExportDevFile(m_handle, m_folder.Path("no/folder").c_str()));
    // None of the three commands may have reached the device, since the local file is examined
    // first.
    EXPECT_EQ(m_sim->Count(0xF5) + m_sim->Count(0xD2) + m_sim->Count(0xF8), 0u);
}

TEST_F(DeviceFiles, AFailedExportLeavesTheOldFile)
{
    Login({});
    os::WriteWholeFile(m_target, "old");
    EXPECT_FALSE(SDK_ExportDevFileEx(m_handle, m_target.c_str(), 9));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_FILE);

    // From here on the device leaves the export request unanswered, so the call fails after it was
    // sent, and the count shows that it was sent just once.
    Ignore(0xF8);
    EXPECT_FALSE(Hurried([&] { return SDK_ExportDevFile(m_handle, m_target.c_str()); }));
    EXPECT_EQ(m_sim->Count(0xF8), 1u);
    EXPECT_EQ(os::ReadWholeFile(m_target), "old");
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("target"));
}

using Opened = std::vector<std::pair<std::string, KXFileKind>>;
// The functions below receive nothing that leads back to the test, so what they record and how
// they decide is kept in globals.
Opened g_opened;
bool g_refusesFinalNames = false;

int OpenNew(os::File& file, const std::string& path, KXFileKind kind)
{
    g_opened.emplace_back(path, kind);
    // CreateNew fails if the path exists, so a leftover unfinished file would make the next export
    // fail.
    return file.Open(path, os::File::Mode::CreateNew) ? kOk : kFileNotOpened;
}

int Refuse(os::File&, const std::string& path, KXFileKind kind)
{
    g_opened.emplace_back(path, kind);
    return kBadArgument;
}

std::optional<std::string> CheckFinalName(const std::string& path, KXFileKind)
{
    // No value refuses the path. Unfinished names pass even while final names are refused, so an
    // export gets as far as the renaming and fails there.
    return g_refusesFinalNames && !path.ends_with(kUnfinishedSuffix) ? std::nullopt : std::optional(path);
}

// The control's rules decide where a device's bytes go: each export opens its file through them as one of its kind,
// unfinished, and the file takes its name only when their check lets it.
TEST_F(DeviceFiles, AnExportIsWrittenThroughTheWriteRulesAndTakesItsNameWhenWhole)
{
    Login({});
    os::WriteWholeFile(m_source, "certificate");
    ASSERT_TRUE(SDK_ImportDevFileEx(m_handle, m_source.c_str(), 3));
    // Removed so that the folder listings below show only what the exports leave.
    os::RemoveFile(m_source);
    g_opened.clear();
    KX_SetWriteRules({.check = &CheckFinalName, .open = &OpenNew});
    ASSERT_TRUE(SDK_ExportDevFile(m_handle, m_target.c_str()));
    ASSERT_TRUE(SDK_ExportDevFileEx(m_handle, m_target.c_str(), 3));
    const std::string unfinished = m_target + kUnfinishedSuffix;
    // The final name is never opened, only the unfinished one, once for each export and with the
    // kind that belongs to it.
    EXPECT_THAT(g_opened, testing::ElementsAre(std::pair(unfinished, KXFileKind::Configuration),
                                               std::pair(unfinished, KXFileKind::Certificate)));
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("target"));

    g_refusesFinalNames = true;
    os::WriteWholeFile(m_target, "old");
    EXPECT_FALSE(SDK_ExportDevFile(m_handle, m_target.c_str()));
    g_refusesFinalNames = false;
    EXPECT_EQ(os::ReadWholeFile(m_target), "old");
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("target")) << "nothing unfinished is left";

    // The device was asked in the exports above, so the count is compared with its value at this
    // point and not with zero.
    const size_t asked = m_sim->Count(0xF8);
    KX_SetWriteRules({.check = &CheckFinalName, .open = &Refuse});
    EXPECT_FALSE(SDK_ExportDevFile(m_handle, m_folder.Path("refused").c_str()));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_FILE);
    // The rules belong to the process and not to a login, so the defaults are put back before
    // another test runs.
    KX_SetWriteRules({});
    EXPECT_EQ(m_sim->Count(0xF8), asked) << "the device is not asked for what cannot be stored";
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("target"));
}

} // namespace
} // namespace GX_LIB
