#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"
#include "devicelib/channels/UpgradeChannel.h"
#include "os/File.h"
#include "support/Folders.h"

namespace GX_LIB {
namespace {

using Progress = std::pair<int, int>;
constexpr Progress kSucceeded{0, -1};
constexpr Progress kFailed{0, -2};

class DeviceUpgrade : public SdkFixture {
protected:
    std::string Write(const std::string& name, const Bytes& content)
    {
        const std::string path = m_folder.Path(name);
        EXPECT_TRUE(os::MakeFolders(os::FolderOf(path)) && os::WriteWholeFile(path, AsText(content)));
        return path;
    }

    SdkHandle Start(const std::string& path)
    {
        const auto onProgress = [](SdkHandle, SdkHandle upgrade, int total, int sent, void* user) {
            auto& self = *static_cast<DeviceUpgrade*>(user);
            if (self.m_onProgress)
                self.m_onProgress(upgrade, {total, sent});
            std::lock_guard lock(self.m_lock);
            self.m_progress.emplace_back(total, sent);
        };
        return SDK_StartUpgrade(m_handle, path.c_str(), onProgress, this);
    }

    std::vector<Progress> Reports()
    {
        std::lock_guard lock(m_lock);
        return m_progress;
    }

    bool AwaitReport(Progress last)
    {
        return WaitFor([&] { return testing::Value(Reports(), testing::Contains(last)); });
    }

    // Until the device reads again, the link answers every packet with "busy".
    void JamLink()
    {
        m_sim->Stall(true);
        const Bytes filler = WithBody("0:99", Bytes(16'000));
        ASSERT_TRUE(WaitFor([&] {
            while (DvrSendRequest(Device(), filler) == kSendQueued) {
            }
            return Stays([&] { return DvrSendRequest(Device(), filler) == kSendQueueFull; });
        }));
    }

    void IgnoreFiller()
    {
        m_sim->Change([](sim::Options& options) { options.keepsLog = false; });
        Ignore(0x99);
    }

    test::TempFolder m_folder;
    std::function<void(SdkHandle, Progress)> m_onProgress;
    std::mutex m_lock;
    std::vector<Progress> m_progress;
};

TEST_F(DeviceUpgrade, FirmwareArrivesWholeWithTrueProgress)
{
    constexpr int kSize = 1'000'000;
    const Bytes firmware = Bytes{'P', 'K'} + Noise(kSize - 2, 1);
    Login({});
    const SdkHandle upgrade = Start(Write("firmware", firmware));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade));
    ASSERT_TRUE(AwaitReport(kSucceeded));
    EXPECT_TRUE(SDK_StopUpgrade(upgrade));
    EXPECT_FALSE(SDK_StopUpgrade(upgrade));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_INVALID_HANDLE);
    EXPECT_FALSE(SDK_SendUpgrade(upgrade));

    std::vector<Progress> expected;
    for (int sent = 32768; sent < kSize; sent += 32768)
        expected.emplace_back(kSize, sent);
    expected.insert(expected.end(), {{kSize, kSize}, {-1, 50}, {-1, 100}, kSucceeded});
    EXPECT_EQ(Reports(), expected);
    ASSERT_EQ(m_sim->Uploads().size(), 1u);
    EXPECT_TRUE(m_sim->Uploads()[0].data == firmware);
    EXPECT_EQ(m_sim->Requests(0xC7).front().bytes, Wire("0:C7 8:01 10'start 24:01 28:40420F"));
    EXPECT_EQ(m_sim->Requests(0xC7).back().bytes, Wire("0:C7 8:011F 10'End 24:02"));
    ExpectNoViolations();
}

TEST_F(DeviceUpgrade, TheFirstBytesDecideTheKind)
{
    Login({});
    const std::pair<Bytes, int> cases[] = {{{'Q', 'Z'}, 1},   {{'J', 'W', 0}, 1}, {{'U'}, 2},
                                           {{0xC0, 0x80}, 3}, {{'J', 'X'}, 7},    {{}, 7}};
    for (const auto& [head, kind] : cases) {
        EXPECT_TRUE(SDK_StopUpgrade(Start(Write("firmware", head))));
        EXPECT_EQ(m_sim->Requests(0xC7).back()[8], kind);
    }
}

TEST_F(DeviceUpgrade, NeedsAFileAndADeviceThatAccepts)
{
    Login({});
    EXPECT_FALSE(Start(m_folder.Path("missing")));
    EXPECT_EQ(SDK_GetLastError(), -1);
    EXPECT_FALSE(Start(std::string(256, 'a')));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_PARAMETER);

    Ignore(0xC7);
    EXPECT_FALSE(Hurried([&] { return Start(Write("firmware", Bytes(10))) != nullptr; }));
    EXPECT_FALSE(Device().FindChannel({DvrChannelType::Upgrade}));
}

// Its owner may give up a start while the device says nothing, and a logout gives up every start on its device.
TEST_F(DeviceUpgrade, AStartThatWaitsForTheDeviceEndsOnceAbandonedOrLoggedOut)
{
    constexpr auto kPrompt = std::chrono::seconds(1);
    static std::atomic<bool> isAbandoned;
    isAbandoned = false;
    Login({});
    Ignore(0xC7);
    const std::string path = Write("firmware", Bytes(10));
    const auto abandoned = [](void*) { return isAbandoned.load(); };
    auto start = std::async(std::launch::async, [&] {
        return SDK_StartUpgradeUnless(m_handle, path.c_str(), nullptr, nullptr, abandoned);
    });
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC7) == 1; }));
    EXPECT_EQ(start.wait_for(kPrompt), std::future_status::timeout);
    isAbandoned = true;
    ASSERT_EQ(start.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(start.get());
    EXPECT_FALSE(Device().FindChannel({DvrChannelType::Upgrade}));

    start = std::async(std::launch::async, [&] { return Start(path); });
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC7) == 2; }));
    EXPECT_TRUE(SDK_Logout(m_handle));
    ASSERT_EQ(start.wait_for(kPrompt), std::future_status::ready);
    EXPECT_FALSE(start.get());
    m_handle = nullptr;
}

TEST_F(DeviceUpgrade, ReportsARefusedImageAndAFileThatHasShrunk)
{
    Login({.firmwareFails = true});
    SdkHandle upgrade = Start(Write("firmware", Noise(100, 1)));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade) && AwaitReport(kFailed) && SDK_StopUpgrade(upgrade));

    m_progress.clear();
    upgrade = Start(Write("firmware", Noise(70'000, 1)));
    Write("firmware", Noise(40'000, 1));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade) && AwaitReport(kFailed));
    EXPECT_THAT(Reports(), testing::ElementsAre(Progress(70'000, 32768), kFailed));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Uploads().size() == 2; }));
    EXPECT_TRUE(Stays([&] { return !m_sim->Uploads()[1].ended; }));
}

TEST_F(DeviceUpgrade, ARefusalEndsTheWaitForTheStartAndTheUploadAtOnce)
{
    constexpr int kBlocks = 32, kRefusedBlock = 8, kBlockSize = 32768;
    Login({.firmwareRefusedAtBlock = kRefusedBlock});
    const std::string path = Write("firmware", Noise(kBlocks * kBlockSize, 1));
    m_sim->Intercept([](const sim::Request& request) {
        return request.Command() == 0xC7 ? std::optional(Wire("0:BA 9'error")) : std::nullopt;
    });
    auto start = std::async(std::launch::async, [&] { return Start(path); });
    ASSERT_EQ(start.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(start.get());
    EXPECT_FALSE(Device().FindChannel({DvrChannelType::Upgrade}));
    EXPECT_THAT(Reports(), testing::IsEmpty());

    // A device as slow as the link: each block is sent once the one before has arrived, and the refusal has come.
    // The callback holds the channel's, so the refusal is told only afterwards.
    m_sim->Intercept(nullptr);
    const size_t before = m_sim->Count(0xC7) + 1;
    m_onProgress = [&](SdkHandle upgrade, Progress progress) {
        if (progress.first <= 0)
            return;
        const int blocks = progress.second / kBlockSize;
        ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC7) >= before + blocks; }));
        if (blocks == kRefusedBlock + 1)
            ASSERT_TRUE(WaitFor(
                [&] { return static_cast<CDvrUpgradeChannel*>(static_cast<CDvrChannel*>(upgrade))->IsRefused(); }));
    };
    const SdkHandle upgrade = Start(path);
    ASSERT_TRUE(SDK_SendUpgrade(upgrade) && AwaitReport(kFailed));
    EXPECT_TRUE(Stays([&] { return m_sim->Count(0xC7) == before + kRefusedBlock + 1; }));
    const std::vector<Progress> reports = Reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), kFailed), 1);
    EXPECT_TRUE(SDK_StopUpgrade(upgrade));
    ExpectNoViolations();
}

TEST_F(DeviceUpgrade, ABusyLinkLosesNeitherDataNorBlockNumbers)
{
    const Bytes firmware = Noise(70'000, 1);
    Login({});
    IgnoreFiller();
    const SdkHandle upgrade = Start(Write("firmware", firmware));
    JamLink();
    ASSERT_TRUE(SDK_SendUpgrade(upgrade));
    EXPECT_TRUE(Stays([&] { return !testing::Value(Reports(), testing::Contains(kFailed)); }));
    m_sim->Stall(false);
    ASSERT_TRUE(AwaitReport(kSucceeded));
    EXPECT_TRUE(m_sim->Uploads().at(0).data == firmware);
    ExpectNoViolations();
}

TEST_F(DeviceUpgrade, AnEndThatCannotBeSentIsAFailure)
{
    Login({});
    IgnoreFiller();
    m_onProgress = [&](SdkHandle, Progress progress) {
        if (progress == Progress(100, 100))
            JamLink();
    };
    ASSERT_TRUE(SDK_SendUpgrade(Start(Write("firmware", Noise(100, 1)))));
    EXPECT_TRUE(AwaitReport(kFailed));
}

// The link stays jammed for ever, so the stop can only return by ending the upload.
TEST_F(DeviceUpgrade, StopsInMidUpload)
{
    Login({});
    IgnoreFiller();
    m_onProgress = [&](SdkHandle, Progress progress) {
        if (progress.second == 32768)
            JamLink();
    };
    const SdkHandle upgrade = Start(Write("firmware", Noise(1'000'000, 1)));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade) && AwaitReport({1'000'000, 32768}));
    EXPECT_TRUE(SDK_StopUpgrade(upgrade));
    EXPECT_THAT(Reports(), testing::Not(testing::Contains(kFailed)));
}

TEST_F(DeviceUpgrade, CanBeStoppedFromItsCallbackOnEitherThread)
{
    Login({});
    size_t uploads = 0;
    for (const Progress& last : {Progress(100, 100), Progress(-1, 50)}) {
        m_onProgress = [last](SdkHandle upgrade, Progress progress) {
            EXPECT_TRUE(progress != last || SDK_StopUpgrade(upgrade));
        };
        ASSERT_TRUE(SDK_SendUpgrade(Start(Write("firmware", Noise(100, 1)))) && AwaitReport(last));
        ++uploads;
        ASSERT_TRUE(WaitFor([&] { return m_sim->Uploads().size() == uploads && m_sim->Uploads().back().ended; }));
        EXPECT_TRUE(Stays([&] { return Reports().back() == last; }));
    }
}

TEST_F(DeviceUpgrade, SendsTheCalibrationTablesOfEachCamera)
{
    const std::string folder = "Calibratiom_Stitching_2DLUT_Gen_Tool_2Cam_1_4_8/Result/";
    const struct {
        const char* name;
        uint32_t camera;
        uint8_t number;
        Bytes content;
    } tables[] = {{"A_Stitched_0/cam1_LUT257_0_hflip0.bin", 0, 1, Noise(70'000, 1)},
                  {"A_Stitched_0/cam2_LUT257_0_hflip0.bin", 0, 2, Noise(40'000, 2)},
                  {"A_Stitched_0/camview_anchors.txt", 0, 3, Noise(10, 3)},
                  {"A_Stitched_12/camview_anchors.txt", 12, 3, Noise(20, 4)}};
    for (const auto& table : tables)
        Write(folder + table.name, table.content);
    Login({});
    const SdkHandle upgrade = Start(m_folder.Path(folder + "A_0_12"));
    ASSERT_TRUE(SDK_SendUpgrade(upgrade) && AwaitReport(kSucceeded) && SDK_StopUpgrade(upgrade));

    const std::vector<sim::Upload> uploads = m_sim->Uploads();
    ASSERT_EQ(uploads.size(), std::size(tables));
    for (size_t i = 0; i < uploads.size(); ++i)
        EXPECT_TRUE(std::tie(uploads[i].data, uploads[i].value, uploads[i].marker) ==
                    std::tie(tables[i].content, tables[i].camera, tables[i].number))
            << tables[i].name;
    EXPECT_EQ(m_sim->Requests(0xD1).front().bytes, Wire("0:D1 10'start 24:01"));
    EXPECT_EQ(m_sim->Requests(0xD1).back().bytes, Wire("0:D1 8:0701 10'End 24:02"));
    EXPECT_EQ(m_sim->Count(0xC7), 0u);
    ExpectNoViolations();
}

} // namespace
} // namespace GX_LIB
