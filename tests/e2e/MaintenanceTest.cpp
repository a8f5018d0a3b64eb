#include "e2e/Page.h"
#include "simdevice/Device.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <thread>

using namespace test;

namespace {

class Maintenance : public testing::Test {
protected:
    void TearDown() override { EXPECT_THAT(m_device.Violations(), testing::IsEmpty()); }

    // A file of random bytes, by its path for the page.
    std::string RandomFile(const std::string& name, size_t size) const
    {
        test::Run("head -c " + std::to_string(size) + " /dev/urandom > " + Quote(m_folder.Path(name)));
        return PathOf(name);
    }
    // The same, chosen by the user in the open dialog, so that the page may send it.
    std::string ChosenFile(const std::string& name, size_t size)
    {
        const std::string path = RandomFile(name, size);
        EXPECT_EQ(m_page.Choose(path), path);
        return path;
    }
    std::string PathOf(const std::string& name) const { return WinePath(m_folder.Path(name)); }
    // Chosen by the user in the save dialog, so that a device's file may be written there.
    std::string SavedFile(const std::string& name)
    {
        const std::string path = PathOf(name);
        EXPECT_EQ(m_page.Eval("answerDialog(1, " + Js(path) + "); control.ISaveFile(" + Js(name) + ", 'All\\0*.*\\0')"),
                  path);
        return path;
    }
    sim::Bytes Content(const std::string& name) const { return ReadBytes(m_folder.Path(name)); }

    [[nodiscard]] bool LogsOut() const
    {
        return WaitFor([this] { return m_device.OpenConnections() == 0; });
    }

    const TempFolder m_folder;
    sim::Device m_device;
    Page m_page;
};

TEST_F(Maintenance, UpgradesTheFirmware)
{
    EXPECT_EQ(m_page.CallInt("IUpgradeGetProgress"), -5);
    m_page.Call("IDeviceOpen", "no URL");
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), -5);

    m_page.Call("IDeviceOpen", m_device.Url());
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), 4);
    m_page.Call("IStartUpgrade", ChosenFile("firmware.bin", 1 << 20));
    ASSERT_TRUE(m_page.Becomes("control.IUpgradeGetStatus()", "1"));
    EXPECT_EQ(m_page.CallInt("IUpgradeGetProgress"), 100);
    EXPECT_TRUE(m_device.Uploads().at(0).data == Content("firmware.bin"));

    EXPECT_EQ(m_page.CallInt("IExportConfig", SavedFile("settings.cfg")), -7);
    m_page.Call("IStopUpgrade");
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), 4);
    EXPECT_EQ(m_page.CallInt("IUpgradeGetProgress"), 0);

    m_page.Call("IDeviceClose");
    m_page.Call("IDeviceClose");
    EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), -5);
    EXPECT_TRUE(LogsOut());
}

// A device that refuses the upgrade halfway gets nothing more; one that says nothing to its start holds up no view.
TEST_F(Maintenance, ARefusedUpgradeEndsAtOnceAndAWaitingOneHoldsUpNoView)
{
    constexpr uint8_t kUpgrade = 0xC7;
    constexpr int kBlocks = 256, kRefusedBlock = 8, kBlockSize = 32768;
    constexpr auto kPrompt = std::chrono::seconds(5);
    const auto isFailed = [&] { return m_page.CallInt("IUpgradeGetStatus") == 0; };
    m_device.Change([&](sim::Options& options) { options.firmwareRefusedAtBlock = kRefusedBlock; });
    m_page.Call("IDeviceOpen", m_device.Url());
    m_page.Call("IStartUpgrade", ChosenFile("firmware.bin", kBlocks * kBlockSize));
    ASSERT_TRUE(m_page.Becomes("control.IUpgradeGetStatus()", "0"));
    // The pacing lets a few blocks run ahead of the device's word.
    EXPECT_TRUE(Stays([&] { return m_device.Count(kUpgrade) < 1 + kBlocks / 4; }, std::chrono::seconds(3)));
    m_page.Call("IStopUpgrade");

    const sim::Bytes refusal = sim::Packet(0xBA, {{9, 'e'}, {10, 'r'}, {11, 'r'}, {12, 'o'}, {13, 'r'}});
    m_device.Intercept([&](const sim::Request& request) {
        return request.Command() == kUpgrade ? std::optional(refusal) : std::nullopt;
    });
    m_page.Call("IStartUpgrade", ChosenFile("refused.bin", 1000));
    EXPECT_TRUE(WaitFor(isFailed, kPrompt));
    m_page.Call("IStopUpgrade");

    m_device.Intercept([&](const sim::Request& request) {
        return request.Command() == kUpgrade ? std::optional(sim::Bytes()) : std::nullopt;
    });
    const size_t asked = m_device.Count(kUpgrade);
    m_page.Call("IStartUpgrade", ChosenFile("unanswered.bin", 1000));
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kUpgrade) > asked; }));
    m_page.Call("ICreatePanel", 1, 1, true);
    m_page.Call("IStartView", m_device.Url("/mode=real&idc=1&ids=1"), 0);
    EXPECT_TRUE(WaitFor([&] { return m_device.LiveStreams() == 1; }, kPrompt));
    EXPECT_FALSE(isFailed());
    m_device.SendToAll(sim::Role::Main, refusal);
    EXPECT_TRUE(WaitFor(isFailed, kPrompt));
}

// The device says nothing to the first start, which waits for it up to half a minute unless the page stops it.
TEST_F(Maintenance, AStopEndsAStartThatWaitsForTheDeviceAndTheNextOneGoesAtOnce)
{
    constexpr uint8_t kUpgrade = 0xC7;
    constexpr int kSucceeded = 1;
    constexpr auto kPrompt = std::chrono::seconds(5);
    std::atomic<bool> isSilent = true;
    m_device.Intercept([&](const sim::Request& request) {
        return request.Command() == kUpgrade && isSilent ? std::optional(sim::Bytes()) : std::nullopt;
    });
    m_page.Call("IDeviceOpen", m_device.Url());
    m_page.Call("IStartUpgrade", ChosenFile("unanswered.bin", 1000));
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kUpgrade) == 1; }));
    m_page.Call("IStopUpgrade");
    isSilent = false;
    m_page.Call("IStartUpgrade", ChosenFile("firmware.bin", 1000));
    EXPECT_TRUE(WaitFor([&] { return m_page.CallInt("IUpgradeGetStatus") == kSucceeded; }, kPrompt));
    ASSERT_EQ(m_device.Uploads().size(), 1u);
    EXPECT_TRUE(m_device.Uploads().at(0).data == Content("firmware.bin"));
}

TEST_F(Maintenance, ConfigurationAndCertificatesComeBackUnchanged)
{
    constexpr uint32_t kAbilityBits = 271;
    EXPECT_EQ(m_page.CallInt("IExportConfig", PathOf("out.cfg")), -5);
    m_device.Change([&](sim::Options& options) { options.items[kAbilityBits] = {0, 1}; });
    m_page.Call("IDeviceOpenEx", m_device.Url(), "first", "second");

    EXPECT_EQ(m_page.CallInt("IImportConfig", ChosenFile("in.cfg", 100'000)), 1);
    EXPECT_EQ(m_page.CallInt("IExportConfig", SavedFile("out.cfg")), 1);
    EXPECT_TRUE(Content("out.cfg") == Content("in.cfg"));
    EXPECT_EQ(m_page.CallInt("IImportConfig", PathOf("missing.cfg")), 0);

    EXPECT_EQ(m_page.CallInt("IHttpsInstallCert", ChosenFile("in.pem", 2000), 2), 1);
    EXPECT_EQ(m_page.CallInt("IHttpsDownloadCert", SavedFile("out.pem"), 2), 1);
    EXPECT_TRUE(Content("out.pem") == Content("in.pem"));

    // Each writes only its own kinds of file.
    // Nor anywhere but where the user chose, whatever the kind.
    for (const char* name :
         {"unchosen.cfg", "planted.exe", "x.diagcfg", "x.exe.config", "x.themepack", "x.pem", "x.cfg:s"})
        EXPECT_EQ(m_page.CallInt("IExportConfig", PathOf(name)), 0) << name;
    EXPECT_EQ(m_page.CallInt("IHttpsDownloadCert", PathOf("unchosen.pem"), 2), 0);
    for (const char* name : {"planted.bat", "x.cfg", "x.iso", "x.vhd"})
        EXPECT_EQ(m_page.CallInt("IHttpsDownloadCert", PathOf(name), 2), 0) << name;
    EXPECT_EQ(m_page.CallInt("IExportConfig", R"(\??\)" + PathOf("x.cfg")), 0);
    EXPECT_THAT(m_folder.Files(), testing::ElementsAre("in.cfg", "in.pem", "out.cfg", "out.pem"));
}

// The device library writes what a device sends through the control's own checked writer: a link in the site's
// own folder that another process keeps turning to Startup lands nothing there.
TEST_F(Maintenance, ALinkTurnedWhileADeviceFileIsWrittenLandsNothingOutsideTheSitesFolder)
{
    m_page.Call("IDeviceOpenEx", m_device.Url(), "first", "second");
    ASSERT_EQ(m_page.CallInt("IImportConfig", ChosenFile("in.cfg", 1000)), 1);
    // The site's own folder of downloads, whatever folder of downloads the page has set meanwhile.
    const std::string appData = m_page.AppDataFolder();
    const std::string own = appData + R"(LocalLow\Talmora\RemotePath\local\)";
    const std::filesystem::path startup =
        NativePath(appData + R"(Roaming\Microsoft\Windows\Start Menu\Programs\StartUp)");
    const std::filesystem::path inside = std::filesystem::path(NativePath(own)) / "inside";
    const std::filesystem::path link = std::filesystem::path(NativePath(own)) / "link";
    std::filesystem::create_directories(startup);
    std::filesystem::create_directories(inside);
    std::filesystem::create_directory_symlink(inside, link);

    std::atomic<bool> done = false;
    std::thread turner([&] {
        const std::filesystem::path turned = link.parent_path() / "turned";
        for (bool toStartup = true; !done; toStartup = !toStartup) {
            std::filesystem::remove(turned);
            std::filesystem::create_directory_symlink(toStartup ? startup : inside, turned);
            std::filesystem::rename(turned, link);
        }
    });
    constexpr int kExports = 1000;
    const std::string exported =
        m_page.Eval("var n = 0; for (var i = 0; i < " + Js(kExports) + "; i++) n += control.IExportConfig(" +
                    Js(own + "link\\") + " + i + '.cfg'); n");
    done = true;
    turner.join();
    EXPECT_TRUE(std::filesystem::is_empty(startup));
    std::cout << exported << " of " << kExports << " exports passed the turning link\n";
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(inside, link);
    EXPECT_EQ(m_page.CallInt("IExportConfig", own + "link\\last.cfg"), 1) << "a link that stays is followed";
    for (const auto& entry : std::filesystem::directory_iterator(inside))
        EXPECT_EQ(entry.path().extension(), ".cfg") << entry.path() << ": nothing unfinished is left";
}

TEST_F(Maintenance, OnlyWhatTheUserChoseGoesToTheDevice)
{
    constexpr uint8_t kSendingCommands[] = {0xC7, 0xD1, 0xD2, 0xF5};
    const std::string data = m_page.Call("IGetAlarmPath");
    const std::string profileFile = data.substr(0, data.find("AppData")) + "settings.cfg";
    const std::string renamed = m_page.Call("IGetPath", 2) + "firmware.jpg";
    RandomFile("random", 5000);
    for (const std::string& path : {profileFile, renamed}) {
        std::filesystem::create_directories(std::filesystem::path(NativePath(path)).parent_path());
        std::filesystem::copy_file(m_folder.Path("random"), NativePath(path));
    }

    m_page.Call("IDeviceOpen", m_device.Url());
    EXPECT_EQ(m_page.CallInt("IImportConfig", profileFile), 0);
    m_page.Call("IDeviceClose");
    EXPECT_EQ(m_page.CallInt("IImportConfig", profileFile), -5);
    m_page.Call("IDeviceOpen", m_device.Url());
    for (const std::string& path : {profileFile, renamed, RandomFile("unchosen.bin", 5000)}) {
        SCOPED_TRACE(path);
        m_page.Call("IStartUpgrade", path);
        EXPECT_EQ(m_page.CallInt("IUpgradeGetStatus"), 4) << "no upgrade started";
        EXPECT_EQ(m_page.CallInt("IImportConfig", path), 0);
        EXPECT_EQ(m_page.CallInt("IHttpsInstallCert", path, 2), 0);
    }
    // Each of them waits for the device's answer.
    for (uint8_t command : kSendingCommands)
        EXPECT_EQ(m_device.Count(command), 0u) << int(command);
    EXPECT_EQ(m_page.CallInt("IImportConfig", ChosenFile("chosen.cfg", 5000)), 1);
    EXPECT_THAT(m_device.Uploads(), testing::IsEmpty());
    for (const std::string& path : {profileFile, renamed})
        std::filesystem::remove(NativePath(path));
}

TEST_F(Maintenance, NoObjectOutlivesItsSlotOrTheControl)
{
    const sim::Device other;
    m_page.Call("IUpgradeOpenEx", m_device.Url(), RandomFile("firmware.bin", 100), "a", "b", "c");
    ASSERT_TRUE(WaitFor([&] { return m_device.AcceptedLogins() == 1; }));
    m_page.Call("IUpgradeCloseEx");
    EXPECT_TRUE(LogsOut());
    EXPECT_THAT(m_device.Uploads(), testing::IsEmpty());

    m_page.Call("IDeviceOpen", m_device.Url());
    ASSERT_TRUE(WaitFor([&] { return m_device.AcceptedLogins() == 2; }));
    m_page.Call("IDeviceOpen", other.Url());
    ASSERT_TRUE(WaitFor([&] { return other.AcceptedLogins() == 1; }));
    EXPECT_TRUE(LogsOut());

    m_page.Eval("first = control; second = createControl(0, 0, 50, 50); destroyControl(first)");
    EXPECT_TRUE(WaitFor([&] { return other.OpenConnections() == 0; }));
}

} // namespace
