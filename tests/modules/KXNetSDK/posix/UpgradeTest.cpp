#include "KXMedia/KXDevice.h"
#include "SessionFixture.h"

#include <filesystem>

using namespace test;

namespace {

constexpr uint8_t kOpenUpload = 0x12;
constexpr uint8_t kEndUpload = 0x13;
constexpr uint8_t kUploadData = 0xA4;

class ZutaUpgrade : public SessionFixture {
protected:
    void TearDown() override
    {
        m_upgrade.Reset();
        SessionFixture::TearDown();
    }

    void Open(const std::string& path)
    {
        const CKXUrl url(m_device.Url(path));
        m_upgrade = KXCore_Create<IKXDevice>(IKXDevice::kUpgradeName, url.Plain().c_str());
        ASSERT_EQ(m_upgrade->Open(url), kOk);
    }

    int Start(size_t size = 1 << 20)
    {
        m_firmware = GX_LIB::Noise(size, 7);
        WriteBytes(m_path, m_firmware);
        return m_upgrade->StartUpgrade(m_path.c_str());
    }

    [[nodiscard]] bool Reaches(KXUpgradeState state, int progress) const
    {
        return WaitFor([&] { return m_upgrade->GetState() == state && m_upgrade->GetProgress() == progress; });
    }

    // The device takes the blocks of a session, and says nothing about them.
    void StaySilent()
    {
        m_device.Intercept([](const sim::Request& request) {
            const bool isUpload = request.Command() == kUploadData || request.Command() == kEndUpload;
            return isUpload ? std::optional(sim::Bytes()) : std::nullopt;
        });
    }

    size_t Blocks() const { return m_device.SessionRequests(kUploadData).size(); }

    const TempFolder m_folder;
    const std::string m_path = m_folder.Path("firmware.bin");
    Bytes m_firmware;
    KXPtr<IKXDevice> m_upgrade;
};

TEST_F(ZutaUpgrade, TheFirmwareArrivesWholeOnBothPaths)
{
    EXPECT_FALSE(KXCore_CreateInterface("IKXUpgrade", m_device.Url("/ap=x").c_str()));
    for (const bool overSession : {true, false}) {
        Open(overSession ? "/ap=2" : "/");
        EXPECT_EQ(m_upgrade->GetState(), kUpgradeIdle);
        ASSERT_EQ(Start(), kOk);
        int last = 0;
        ASSERT_TRUE(WaitFor([&] {
            const int progress = m_upgrade->GetProgress();
            EXPECT_GE(progress, std::exchange(last, progress));
            return m_upgrade->GetState() == kUpgradeSucceeded;
        }));
        EXPECT_EQ(m_upgrade->GetProgress(), 100);
        EXPECT_TRUE(m_device.Uploads().back().data == m_firmware);
        EXPECT_EQ(m_device.Uploads().back().session, overSession);

        m_upgrade->StopUpgrade();
        m_device.Change([](sim::Options& options) { options.firmwareFails = true; });
        ASSERT_EQ(Start(10), kOk);
        EXPECT_TRUE(Reaches(kUpgradeFailed, 75));
        m_device.Change([](sim::Options& options) { options.firmwareFails = false; });
    }
}

// The device refuses the start of an upgrade through the library at once, or says nothing until it is told to.
TEST_F(ZutaUpgrade, AStartThatWaitsForTheDeviceHoldsUpNoLiveViewAndARefusalEndsIt)
{
    constexpr auto kPrompt = std::chrono::seconds(5);
    constexpr uint8_t kUpgradeCommand = 0xC7;
    const sim::Bytes refusal = Wire("0:BA 9'error");
    for (const bool refuses : {true, false}) {
        SCOPED_TRACE(refuses);
        m_device.Intercept([&, refuses](const sim::Request& request) {
            const sim::Bytes answer = refuses ? refusal : sim::Bytes();
            return request.Command() == kUpgradeCommand ? std::optional(answer) : std::nullopt;
        });
        const size_t starts = m_device.Count(kUpgradeCommand);
        Open("/");
        ASSERT_EQ(Start(10), kOk);
        ASSERT_TRUE(WaitFor([&] { return m_device.Count(kUpgradeCommand) == starts + 1; }));

        Tap live(LiveUrl());
        ASSERT_EQ(live.Open(), kOk);
        EXPECT_TRUE(WaitFor([&] { return !live.Frames().empty(); }, kPrompt));
        EXPECT_EQ(WaitFor([&] { return m_upgrade->GetState() == kUpgradeFailed; }, kPrompt), refuses);
        m_device.SendToAll(sim::Role::Main, refusal);
        EXPECT_TRUE(WaitFor([&] { return m_upgrade->GetState() == kUpgradeFailed; }, kPrompt));
    }
}

// The device says nothing to the first start; the stop gives it up, so that the next one goes at once.
TEST_F(ZutaUpgrade, AStopEndsTheWaitForTheDevicesWordAndTheNextStartGoesAtOnce)
{
    constexpr auto kPrompt = std::chrono::seconds(5);
    constexpr uint8_t kUpgradeCommand = 0xC7;
    std::atomic<bool> isSilent = true;
    m_device.Intercept([&](const sim::Request& request) {
        return request.Command() == kUpgradeCommand && isSilent ? std::optional(sim::Bytes()) : std::nullopt;
    });
    Open("/");
    ASSERT_EQ(Start(10), kOk);
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kUpgradeCommand) == 1; }));
    ASSERT_EQ(m_upgrade->StopUpgrade(), kOk);
    isSilent = false;
    ASSERT_EQ(Start(1000), kOk);
    EXPECT_TRUE(WaitFor([&] { return m_upgrade->GetState() == kUpgradeSucceeded; }, kPrompt));
    ASSERT_EQ(m_device.Uploads().size(), 1u);
    EXPECT_TRUE(m_device.Uploads().at(0).data == m_firmware);
}

TEST_F(ZutaUpgrade, ASessionSendsBlocksAndShowsWhatTheDeviceHasConfirmed)
{
    StaySilent();
    Open("/ap=2");
    ASSERT_EQ(Start(100'000), kOk);
    EXPECT_EQ(Sent(kEndUpload), Request("0:13"));
    EXPECT_EQ(Sent(0xA9), Wire("0:A9 9:04"));
    EXPECT_EQ(Sent(kOpenUpload), Request("0:12 11:0F00 13:A0860100", Wire("0'admin&&secret", 15)));
    EXPECT_EQ(Blocks(), 4u);
    EXPECT_EQ(Sent(kUploadData, 3), Wire("0:A4 11:A006") + GX_LIB::Copy(ByteSpan(m_firmware).last(1696)));
    EXPECT_TRUE(Reaches(kUpgradeTransferring, 0));
    EXPECT_EQ(m_upgrade->StartUpgrade(m_path.c_str()), kWrongState);

    m_device.SendToAll(sim::Role::Session, Reply("0:A4 11:01 12:00400000"));
    EXPECT_TRUE(Reaches(kUpgradeTransferring, 8));
    m_device.CutLinks();
    EXPECT_TRUE(Reaches(kUpgradeFailed, 8));
}

TEST_F(ZutaUpgrade, ASessionWaitsForADeviceThatCountsAndFailsWhenTheFileShrinks)
{
    m_device.Intercept([](const sim::Request& request) -> std::optional<sim::Bytes> {
        if (request.Command() == kOpenUpload)
            return Reply("0:12") + Reply("0:A4 11:01 12:01");
        return request.Command() == kUploadData ? std::optional(sim::Bytes()) : std::nullopt;
    });
    Open("/ap=2");
    ASSERT_EQ(Start(), kOk);
    ASSERT_TRUE(WaitFor([&] { return Blocks() == 7; }));
    EXPECT_TRUE(Stays([&] { return Blocks() == 7; }));

    std::filesystem::resize_file(m_path, 8 * 32768 + 100);
    m_device.SendToAll(sim::Role::Session, Reply("0:A4 11:01 12:00800300"));
    EXPECT_TRUE(Reaches(kUpgradeFailed, 10));
    EXPECT_TRUE(AllLinksClose());
    EXPECT_EQ(Blocks(), 8u);
}

TEST_F(ZutaUpgrade, TheWatchdogFailsOnlyAnUpgradeThatHasStalled)
{
    const auto pollLater = [&] {
        // In steps, each with its heartbeat answered, or the session would time out.
        for (int step = 0; step < 3; ++step) {
            const size_t beats = m_device.SessionRequests(0x00).size();
            os::AdvanceClock(10'000);
            EXPECT_TRUE(WaitFor(
                [&] { return m_device.OpenConnections() == 0 || m_device.SessionRequests(0x00).size() > beats; }));
        }
        m_upgrade->GetProgress();
        return m_upgrade->GetState();
    };
    StaySilent();
    Open("/ap=2");
    for (int look = 0; look < 3; ++look)
        EXPECT_EQ(pollLater(), kUpgradeIdle);

    ASSERT_EQ(Start(0), kOk);
    EXPECT_EQ(Sent(kUploadData), Wire("0:A4"));
    EXPECT_TRUE(Reaches(kUpgradeTransferring, 0));
    EXPECT_EQ(pollLater(), kUpgradeTransferring);
    m_device.SendToAll(sim::Role::Session, Reply("0:A4 11:02 12:0A"));
    ASSERT_TRUE(Reaches(kUpgradeWriting, 55));
    EXPECT_EQ(pollLater(), kUpgradeWriting);
    m_device.SendToAll(sim::Role::Session, Reply("0:A4 11:02 12:0C"));
    ASSERT_TRUE(Reaches(kUpgradeWriting, 56));
    EXPECT_EQ(pollLater(), kUpgradeWriting);
    EXPECT_EQ(pollLater(), kUpgradeFailed);
    EXPECT_TRUE(m_device.SessionRequests(kEndUpload).empty());
}

TEST_F(ZutaUpgrade, ARefusedSetupFallsBackOnceWhetherOrNotTheDeviceIsLoggedIn)
{
    SetSessions({.setupStatus = 1});
    Open("/ap=2");
    ASSERT_EQ(Start(), kOk);
    ASSERT_TRUE(Reaches(kUpgradeSucceeded, 100));

    const KXPtr<IKXDevice> keepsLogin = m_upgrade;
    keepsLogin->StopUpgrade();
    Open("/ap=2");
    ASSERT_EQ(Start(), kOk);
    ASSERT_TRUE(Reaches(kUpgradeSucceeded, 100));
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);

    ZUTADevicePtr device;
    ASSERT_EQ(KXNetSDK_GetManager()->GetDevice(device, m_device.Url()), kOk);
    device->Emit(KXEvent::DeviceLogin, kOk);
    EXPECT_TRUE(Stays([&] { return m_device.Uploads().size() == 2; }));
    for (const sim::Upload& upload : m_device.Uploads())
        EXPECT_TRUE(upload.data == m_firmware && !upload.session);
}

TEST_F(ZutaUpgrade, AStartThatCannotBeMadeShowsAsFailed)
{
    for (const char* path : {"/ap=2", "/"}) {
        Open(path);
        m_upgrade->StartUpgrade(m_folder.Path("missing.bin").c_str());
        EXPECT_TRUE(Reaches(kUpgradeFailed, 0));
    }
    EXPECT_EQ(m_upgrade->StartUpgrade("a.bin"), kBadArgument);

    m_upgrade.Reset();
    m_device.Change([](sim::Options& options) { options.refuseLogin = 0; });
    Open("/");
    // Only a start after the refusal knows of it at once.
    EXPECT_EQ(m_upgrade->ExportConfig(m_path.c_str()), -29);
    EXPECT_EQ(Start(10), -29);
    EXPECT_EQ(m_upgrade->GetState(), kUpgradeFailed);
    EXPECT_EQ(m_upgrade->GetChannelCount(), -29);
}

TEST_F(ZutaUpgrade, AStartThatTheDeviceRefusesSendsNothingMoreWhateverFollows)
{
    constexpr uint8_t kUpgrade = 0xC7;
    m_device.Intercept([](const sim::Request& request) -> std::optional<sim::Bytes> {
        if (request.Command() != kUpgrade)
            return std::nullopt;
        const bool isStart = request[24] == 1;
        return isStart ? Wire("0:BA 9'error") + Wire("0:BA 9'start") : sim::Bytes();
    });
    Open("/");
    ASSERT_EQ(Start(100'000), kOk);
    ASSERT_TRUE(WaitFor([&] { return m_upgrade->GetState() == kUpgradeFailed; }));
    EXPECT_TRUE(Stays([&] { return m_device.Count(kUpgrade) == 1; }));

    m_device.Intercept(nullptr);
    ASSERT_EQ(Start(100'000), kOk);
    EXPECT_TRUE(Reaches(kUpgradeSucceeded, 100));
}

TEST_F(ZutaUpgrade, AStopInMidUploadEndsItAndAnotherMayFollow)
{
    Open("/ap=2");
    for (int round = 0; round < 5; ++round) {
        const size_t blocks = Blocks();
        ASSERT_EQ(Start(4 << 20), kOk);
        ASSERT_TRUE(WaitFor([&] { return Blocks() > blocks; }));
        EXPECT_EQ(m_upgrade->StopUpgrade(), kOk);
        EXPECT_EQ(m_upgrade->GetState(), kUpgradeIdle);
        EXPECT_TRUE(AllLinksClose());
    }
}

} // namespace
