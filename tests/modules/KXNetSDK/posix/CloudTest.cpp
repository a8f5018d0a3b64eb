#include "Fixture.h"

#include "KXCore/download/DownloadApi.h"
#include "KXMedia/KXFileDesc.h"
#include "KXNetSDK/cloud/CloudServers.h"
#include "KXNetSDK/cloud/NIMBServer.h"
#include "KXRecord/RecordModule.h"
#include "cloud/CloudService.h"
#include "devicelib/CloudSdk.h"
#include "kxbase/KXAsync.h"
#include "os/Library.h"
#include "support/Crowd.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <future>

namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kP2P = "NpcMpiMonTsp.dll";
constexpr const char* kMrv = "MRVCloud.dll";
constexpr sim::DateTime kRecorded{2024, 3, 5, 10, 0, 0};

// Waits with the clock running fast, but not so fast that a login times out on a loaded machine.
bool Soon(const std::function<bool()>& condition)
{
    return WaitFor([&] {
        os::Sleep(30);
        os::AdvanceClock(300);
        return condition();
    });
}

class Cloud : public ZutaFixture {
protected:
    Cloud() { os::OverrideProgramFolder(m_program.Path("")); }

    ~Cloud() override
    {
        m_cloud.Set("hold", 0);
        m_engine.reset();
        os::OverrideProgramFolder("");
    }

    void Install(const char* name) { m_cloud.Install(m_program.Path(), name); }

    static std::string Nimb(const std::string& password = "secret", int idc = 1)
    {
        return "nimb://owner:cloudkey@localhost:8800/authen=admin&" + password +
               "/cloudid=cam//1/mode=real&idc=" + std::to_string(idc) + "&ids=1";
    }

    static std::string Mrvs()
    {
        return "mrvs://cloud.test:443/authen=admin&secret/cloudid=cam/ap=1/mode=real&idc=1&ids=1"
               "/UstUrl=[ust:1]&OEM=[maker]&APP=[viewer]&APPType=[pc]&ClientId=[]";
    }

    std::string MrvsFile(size_t recording) const
    {
        return "mrvs://cloud.test:443/authen=admin&secret/cloudid=cam/mode=file&type=rec&filename=" +
               m_device.Descriptor(recording);
    }

    std::string NimbFile(size_t recording) const
    {
        return "nimb://owner:cloudkey@localhost:8800/authen=admin&secret/cloudid=cam//1/mode=file&type=rec&filename=" +
               m_device.Descriptor(recording);
    }

    // Where each frame stands in the clip that the recordings repeat; -1 for one that is not in it.
    std::vector<int> ClipPlaces(const Packets& frames) const
    {
        std::vector<int> places;
        for (const KXPtr<CPacket>& frame : frames) {
            const ByteSpan payload = frame->Payload();
            const auto found =
                std::find_if(m_clip->frames.begin(), m_clip->frames.end(), [&](const sim::VideoFrame& f) {
                    return std::equal(f.data.begin(), f.data.end(), payload.begin(), payload.end());
                });
            places.push_back(found == m_clip->frames.end() ? -1 : int(found - m_clip->frames.begin()));
        }
        return places;
    }

    // The places of so many frames of the clip, from the first of these on.
    static std::vector<int> CountedOn(const std::vector<int>& places, size_t count)
    {
        std::vector<int> expected;
        for (size_t i = 0; i < count && !places.empty(); ++i)
            expected.push_back(int((size_t(places[0]) + i) % kClipFrames));
        return expected;
    }

    static bool SoonHears(const Tap& tap, const std::string& events)
    {
        return Soon([&] { return tap.Events().find(events) != std::string::npos; });
    }

    static bool SoonPlays(Tap& tap)
    {
        const size_t before = tap.Frames().size();
        return Soon([&] { return tap.Frames().size() > before + 3; });
    }

    const TempFolder m_program;
    const CloudService m_cloud{os::ModuleFolder(), m_device.Port()};
};

TEST_F(Cloud, NimbVideoPassesThroughTheMappedPortAndNoPasswordIsLogged)
{
    Install(kP2P);
    testing::internal::CaptureStdout();
    {
        Tap first(Nimb()), second(Nimb("secret", 2));
        EXPECT_EQ(first.Open(), kOk);
        EXPECT_EQ(second.Open(), kOk);
        EXPECT_TRUE(first.GetsFrames(10) && second.GetsFrames());
        EXPECT_THAT(FrameMd5(m_clipPath), testing::IsSupersetOf(Decoded(first.Frames())));
    }
    EXPECT_TRUE(WaitFor([&] { return m_cloud.Count("Destroy") == 1; }));
    m_engine.reset();
    std::fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, testing::AllOf(HasSubstr("/service"), Not(HasSubstr("secret")), Not(HasSubstr("cloudkey"))));
    // Another test of this process may have switched the fixed server on for good.
    std::vector<std::string> calls = m_cloud.Calls();
    std::erase(calls, "SpecServer 1");
    EXPECT_THAT(calls, ElementsAre(testing::MatchesRegex("Create (localhost|127.0.0.1) 8800 owner cloudkey 0"),
                                   "AddDev cam/1", "RequestStates -1 5000", "GetState cam/1", "GetState cam/1",
                                   "AddPort cam/1 1 0 20000", "DelPort", "Destroy"));
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
}

TEST_F(Cloud, MrvsSettingsWaitForALoginThatSucceeds)
{
    {
        Tap tap(Mrvs());
        ASSERT_EQ(tap.Open(), kOk);
        Install(kMrv);
        ASSERT_TRUE(SoonPlays(tap));
    }
    ASSERT_TRUE(WaitFor([&] { return m_cloud.Count("UnInit") == 1; }));
    const std::string certificates = m_program.Path("certs/");
    EXPECT_THAT(m_cloud.Calls(),
                ElementsAre("Init", "SetConfig NET ServerUrl https://cloud.test:443",
                            "SetConfig SYS CaPathName " + certificates + "ca.pem",
                            "SetConfig SYS CertPathName " + certificates + "client.pem",
                            "SetConfig SYS KeyPathName " + certificates + "client.key", "SetConfig NET UstUrl ust:1",
                            "SetConfig NET NatCheckUrl ", "SetConfig SYS CertsMode ", "SetConfig SYS ClientId ",
                            "SetConfig SYS OEM maker", "SetConfig SYS APP viewer", "SetConfig SYS APPType pc", "Start",
                            "SetSubStateCb", "SetQueryServerCb 2849 0", "SetInvalidCb", "Subscribe cam,",
                            "GetState cam", "GetState cam", "AddPort cam 0 0 20000", "DelPort", "Stop", "UnInit"));
}

TEST_F(Cloud, ADefaultMrvsUrlIsMappedButDoesNotLogIn)
{
    Install(kMrv);
    Tap tap("mrvs://cloud.test:443/cloudid=cam/mode=real&idc=1&ids=1/OEM=[maker]APPType=[pc]");
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(Soon([&] { return m_cloud.Count("AddPort") == 1; }));
    EXPECT_TRUE(Stays([&] { return m_device.Connections().empty(); }));
}

TEST_F(Cloud, ACutMrvsLinkIsMappedAgainAndVideoResumes)
{
    Install(kMrv);
    Tap tap(Mrvs());
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(SoonPlays(tap));
    tap.Forget();
    m_device.CutLinks();
    ASSERT_TRUE(SoonHears(tap, "4103"));
    EXPECT_THAT(tap.Events(), testing::StartsWith("4102 4101"));
    EXPECT_TRUE(tap.GetsFrames());
    EXPECT_EQ(m_cloud.Count("DelPort"), 1u);
    EXPECT_EQ(m_cloud.Count("AddPort"), 2u);
}

TEST_F(Cloud, ACutMrvsLinkResumesPlaybacksAtTheirLastFrameAndKeepsPausesAndEnds)
{
    Install(kMrv);
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    // One login plays one file of a channel at a time.
    AddRecording({.channel = 0, .start = kRecorded, .clip = m_clip, .seconds = 600});
    AddRecording({.channel = 1, .start = kRecorded, .clip = m_clip, .seconds = 600});
    AddRecording({.channel = 2, .start = kRecorded, .clip = m_clip});
    Tap live(Mrvs());
    Tap running(MrvsFile(0), "IKXStreamFileR"), paused(MrvsFile(1), "IKXStreamFileR"),
        ended(MrvsFile(2), "IKXStreamFileR");
    ASSERT_EQ(live.Open(), kOk);
    ASSERT_TRUE(SoonPlays(live));
    for (Tap* file : {&running, &paused, &ended}) {
        ASSERT_EQ(file->Open(), kOk);
        ASSERT_EQ((*file)->Start(), kOk);
    }
    ASSERT_TRUE(ended.Hears("2111"));
    ASSERT_EQ(paused->Pause(), kOk);
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kPauseCommand) == 1; }));
    const size_t endedFrames = ended.Frames().size();

    m_device.CutLinks();
    ASSERT_TRUE(SoonHears(live, "4103"));
    ASSERT_TRUE(running.GetsFrames(30));
    EXPECT_THAT(running.Events(), testing::AllOf(HasSubstr("4102"), Not(HasSubstr("2104"))));
    const Packets frames = running.Frames();
    EXPECT_EQ(ClipPlaces(frames), CountedOn(ClipPlaces(frames), frames.size()));
    // Both come back from a second or so before their last frame, not from the start.
    constexpr size_t kFirstPlays = 3;
    constexpr size_t kStartSecondAt = 15;
    const std::vector<sim::Request> plays = m_device.Requests(kPlayBackCommand);
    for (size_t resumed = kFirstPlays; resumed < plays.size(); ++resumed)
        EXPECT_GT(plays[resumed][kStartSecondAt], 0);

    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kPauseCommand) == 2; }));
    EXPECT_TRUE(paused->IsPaused());
    paused->Resume();
    ASSERT_TRUE(paused.GetsFrames(30));
    const Packets pausedFrames = paused.Frames();
    EXPECT_EQ(ClipPlaces(pausedFrames), CountedOn(ClipPlaces(pausedFrames), pausedFrames.size()));

    EXPECT_TRUE(Stays([&] { return m_device.Count(kPlayBackCommand) == 5; }));
    EXPECT_EQ(ended.Frames().size(), endedFrames);
}

TEST_F(Cloud, ADownloadThroughACutNimbLinkHoldsEachFrameOnceAndInOrder)
{
    constexpr int kSeconds = 6;
    constexpr int kEnded = 50;
    Install(kP2P);
    m_engine.reset();
    m_engine.emplace(std::vector<KXModule>{{"KXNetSDK", KXNetSDK_GetModuleOps}, {"KXRecord", KXRecord_GetModuleOps}});
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    const sim::Recording recording{.start = kRecorded, .clip = m_clip, .seconds = kSeconds};
    AddRecording(recording);

    CKXFileDescList files;
    files.Add(std::make_unique<CKXFileDesc>());
    CKXFileDesc& file = *files.GetHead();
    file.m_uri = NimbFile(0);
    file.m_start = CKXTime::FromPacked(kRecorded.Packed());
    file.m_end = CKXTime::FromPacked(recording.End().Packed());
    file.m_len = recording.Kilobytes() * 1024;
    const TempFolder folder;
    const std::string localUrl = "filew://local/type=rec&format=kvr&pathname=" + LocalPath(folder.Path());
    IMRVDownload* download = nullptr;
    ASSERT_EQ(KXCore_DownloadOpenFiles(&download, localUrl.c_str(), &files), kOk);
    ASSERT_EQ(KXCore_DownloadStart(download), kOk);
    int state = 0, error = 0, percent = 0;
    uint64_t bytes = 0;
    const auto reaches = [&](uint64_t least) {
        KXCore_DownloadGetProgress(download, &state, &error, &percent, &bytes);
        return bytes >= least;
    };
    uint64_t secondsWorth = 0;
    for (int frame = 0; frame < 2 * m_clip->rate; ++frame)
        secondsWorth += m_clip->frames[size_t(frame)].data.size();
    ASSERT_TRUE(WaitFor([&] { return reaches(secondsWorth); }));
    ASSERT_NE(state, kEnded);
    m_device.CutLinks();
    EXPECT_TRUE(Soon([&] { return reaches(0) && state == kEnded; }));
    EXPECT_EQ(error, kOk);
    EXPECT_EQ(percent, 100);
    KXCore_DownloadClose(download);

    ASSERT_EQ(folder.Files().size(), 1u);
    const std::vector<uint8_t> stored = ReadBytes(folder.Path(folder.Files()[0]));
    Packets frames;
    for (ByteSpan rest(stored.data(), stored.size()); !rest.empty();
         rest = rest.subspan(frames.back()->GetFrameSize())) {
        frames.push_back(CPacket::FromFrame(rest));
        ASSERT_TRUE(frames.back());
    }
    EXPECT_EQ(ClipPlaces(frames), CountedOn({0}, size_t(kSeconds) * m_clip->rate));
    EXPECT_EQ(m_cloud.Count("AddPort"), 2u);
}

TEST_F(Cloud, TheWatchdogResetsACutNimbLinkAfterAMinute)
{
    Install(kP2P);
    Tap tap(Nimb());
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(tap.GetsFrames());
    m_device.CutLinks();
    ASSERT_TRUE(SoonHears(tap, "4102"));
    os::AdvanceClock(45'000);
    EXPECT_TRUE(Stays([&] { return m_cloud.Count("DelPort") == 0; }, 600ms));
    os::AdvanceClock(15'000);
    ASSERT_TRUE(WaitFor([&] { return m_cloud.Count("DelPort") == 1; }, 30s));
    ASSERT_TRUE(SoonHears(tap, "4103"));
    EXPECT_TRUE(tap.GetsFrames());
}

TEST_F(Cloud, AWrongPasswordGetsNoVideoAndDoesNotDisturbTheRightOne)
{
    Install(kP2P);
    Tap right(Nimb()), wrong(Nimb("guess"));
    ASSERT_EQ(right.Open(), kOk);
    ASSERT_TRUE(right.GetsFrames());
    wrong.Open();
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kLoginCommand) == 2; }));
    const uint64_t start = os::TickMs();
    ASSERT_TRUE(Soon([&] { return os::TickMs() > start + 10'000; }));
    EXPECT_TRUE(right.GetsFrames());
    EXPECT_TRUE(wrong.Frames().empty());
    EXPECT_EQ(m_cloud.Count("AddPort"), 1u);
    EXPECT_EQ(m_cloud.Count("DelPort"), 0u);
}

TEST_F(Cloud, AFailedLoginIsTriedAgainOnANewPort)
{
    Install(kP2P);
    m_device.Change([](sim::Options& options) { options.password = "other"; });
    m_cloud.Set("hold", 1);
    Tap tap(Nimb());
    ASSERT_EQ(tap.Open(), kOk);
    m_cloud.Set("hold", 0);
    ASSERT_TRUE(tap.Hears("4101:-29"));
    m_device.Change([](sim::Options& options) { options.password = "secret"; });
    EXPECT_TRUE(SoonPlays(tap));
    EXPECT_EQ(m_cloud.Count("AddPort"), 2u);
}

TEST_F(Cloud, AFailingMappingIsReportedOnceAndMayStillRecover)
{
    Install(kP2P);
    m_cloud.Set("refusal", -5);
    Tap tap(Nimb());
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(SoonHears(tap, "4101:-34"));
    EXPECT_GE(m_cloud.Count("AddPort"), 3u);
    EXPECT_EQ(Tap(Nimb("secret", 2)).Open(), -34);
    ASSERT_TRUE(Soon([&] { return m_cloud.Count("AddPort") >= 6; }));
    EXPECT_EQ(tap.Events(), "4101:-34");
    m_cloud.Set("refusal", 0);
    EXPECT_TRUE(SoonPlays(tap));
}

TEST_F(Cloud, AnMrvsDeviceIsGivenUpWhenItGoesOffline)
{
    Install(kMrv);
    m_cloud.Set("refusal", -5);
    Tap tap(Mrvs());
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(Soon([&] { return m_cloud.Count("AddPort") >= 4; }));
    EXPECT_EQ(tap.Events(), "");
    m_cloud.Set("online", 0);
    ASSERT_TRUE(SoonHears(tap, "4101:-34"));
    const size_t attempts = m_cloud.Count("AddPort");
    const size_t questions = m_cloud.Count("GetState");
    ASSERT_TRUE(Soon([&] { return m_cloud.Count("GetState") >= questions + 2; }));
    EXPECT_EQ(m_cloud.Count("AddPort"), attempts);
}

TEST_F(Cloud, ALoadedExecutorDelaysAMappingToTheTwelfthPass)
{
    Install(kP2P);
    std::vector<IASYNCExecTask*> tasks(300);
    for (IASYNCExecTask*& task : tasks)
        ASSERT_EQ(KX_AsyncCreateTask(task), kOk);
    Tap tap(Nimb());
    ASSERT_EQ(tap.Open(), kOk);
    ASSERT_TRUE(Soon([&] { return m_cloud.Count("AddPort") == 1; }));
    // The mapping itself asks once more.
    EXPECT_EQ(m_cloud.Count("GetState"), 12u + 1);
    for (IASYNCExecTask* task : tasks)
        KX_AsyncDestroyTask(task, false);
}

TEST_F(Cloud, AStopDuringAMappingWaitsForItAndDeletesItsPort)
{
    Install(kP2P);
    m_cloud.Set("hold", 1);
    {
        Tap tap(Nimb());
        ASSERT_EQ(tap.Open(), kOk);
        ASSERT_TRUE(WaitFor([&] { return m_cloud.Count("AddPort") == 1; }));
    }
    auto stopped = std::async(std::launch::async, [&] { m_engine.reset(); });
    EXPECT_TRUE(Stays([&] { return m_cloud.Count("Destroy") == 0; }));
    m_cloud.Set("hold", 0);
    stopped.get();
    const std::vector<std::string> calls = m_cloud.Calls();
    EXPECT_THAT(std::vector(calls.end() - 2, calls.end()), ElementsAre("DelPort", "Destroy"));
    EXPECT_TRUE(m_device.Connections().empty());
}

TEST_F(Cloud, ARefusedServerLoginIsRetriedAndTheSettingsAreObeyed)
{
    Install(kP2P);
    WriteText(m_program.Path("core.xml"), "<Config><KXNetSDK><ConfigParam><SpecServer>1</SpecServer>"
                                          "<NIMBServerDel>0</NIMBServerDel></ConfigParam></KXNetSDK></Config>");
    m_engine.reset();
    m_engine.emplace(std::vector<KXModule>{{"KXNetSDK", KXNetSDK_GetModuleOps}}, m_program.Path("core.xml").c_str());
    m_cloud.Set("login", 0);
    {
        Tap tap(Nimb());
        tap.Open();
        EXPECT_TRUE(Soon([&] { return m_cloud.Count("Create") >= 2; }));
        m_cloud.Set("login", 1);
        EXPECT_TRUE(SoonPlays(tap));
    }
    EXPECT_TRUE(WaitFor([&] { return m_cloud.Count("DelPort") == 1; }));
    EXPECT_TRUE(Stays([&] { return m_cloud.Count("Destroy") == 0; }));
    m_engine.reset();
    EXPECT_EQ(m_cloud.Calls().back(), "Destroy");
    EXPECT_EQ(m_cloud.Calls().at(0), "SpecServer 1");
    EXPECT_EQ(m_cloud.Calls().at(1), "Create 127.0.0.1 8800 owner cloudkey 0");
}

TEST_F(Cloud, AMissingLibraryOrExportGivesNoBridge)
{
    EXPECT_FALSE(SDK_CreateP2P("host", 1, "", "", kCloudP2P));
    EXPECT_FALSE(SDK_CreateP2P("host", 1, "", "", kCloudMrv));
    m_cloud.Install(m_program.Path(), "IncompleteP2P.dll", kP2P);
    Install(kMrv);
    EXPECT_FALSE(SDK_CreateP2P("host", 1, "", "", kCloudP2P));
    EXPECT_FALSE(SDK_CreateP2P("host", 1, "", "", 1));
    EXPECT_FALSE(SDK_CreateP2P("host", 1, nullptr, "", kCloudMrv));
    EXPECT_THAT(m_cloud.Calls(), testing::IsEmpty());
    EXPECT_EQ(Tap("nimb://host:1/mode=real&idc=1&ids=1").Open(), kBadArgument);
}

TEST_F(Cloud, TheFirstLibraryIsAskedTenTimesAndMapsNoOfflineDevice)
{
    Install(kP2P);
    m_cloud.Set("statesKnown", 0);
    m_cloud.Set("online", 0);
    GX_LIB::ICloudBridge* bridge = SDK_CreateP2P("127.0.0.1", 1, "", "", kCloudP2P);
    ASSERT_TRUE(bridge);
    GX_LIB::CloudPortRequest request{"cam"};
    auto mapped = std::async(std::launch::async, [&] { return bridge->AddPort(request); });
    ASSERT_TRUE(Soon([&] { return mapped.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(mapped.get(), -1);
    EXPECT_EQ(m_cloud.Count("RequestStates"), 10u);

    m_cloud.Set("statesKnown", 1);
    m_cloud.Set("online", 1);
    EXPECT_EQ(bridge->SubscribeIds(std::vector<std::string>{"cam", "door"}), 0);
    EXPECT_THAT(m_cloud.Calls("AddDev"), ElementsAre("AddDev cam", "AddDev door"));
    EXPECT_EQ(bridge->AddPortEx(request), 0);
    EXPECT_EQ(bridge->AddPort(request), 0);
    EXPECT_THAT(m_cloud.Calls("AddPort"), ElementsAre("AddPort cam 1 0 20000"));
    SDK_DestroyP2P(bridge);
}

TEST_F(Cloud, TheSecondLibraryIsResubscribedAfterAnOutageAndStoppedByItsLastBridge)
{
    Install(kMrv);
    GX_LIB::ICloudBridge* bridge = SDK_CreateP2P("host", 1, "", "", kCloudMrv);
    ASSERT_TRUE(bridge);
    std::vector<intptr_t> told;
    bridge->SetStateCallback([&](intptr_t first, intptr_t second) { told.insert(told.end(), {first, second}); });
    bridge->SetInvalidCallback([&](intptr_t value) { told.push_back(value); });
    bridge->SetConfig("SYS", "APPType", "pc");
    EXPECT_EQ(bridge->Apply(), -1);
    EXPECT_EQ(bridge->GetServiceState(), -1);
    bridge->SetConfig("", "OEM", "maker");
    EXPECT_EQ(bridge->Apply(), 0);
    EXPECT_THAT(told, ElementsAre(11, 22, 33));

    EXPECT_TRUE(bridge->CheckId("a"));
    EXPECT_EQ(bridge->SubscribeIds(std::vector<std::string>{"a", "b"}), 0);
    m_cloud.Set("ust", 2);
    EXPECT_EQ(bridge->GetServiceState(), 2);
    EXPECT_EQ(bridge->QueryIdState("c"), 0);
    EXPECT_FALSE(bridge->CheckId("a"));
    m_cloud.Set("ust", 3);
    EXPECT_TRUE(bridge->CheckId("a"));
    EXPECT_THAT(m_cloud.Calls("Subscribe"), ElementsAre("Subscribe a,", "Subscribe b,", "Subscribe a,b,c,"));

    SDK_DestroyP2P(SDK_CreateP2P("other", 1, "", "", kCloudMrv));
    EXPECT_EQ(m_cloud.Count("Stop"), 0u);
    SDK_DestroyP2P(bridge);
    EXPECT_EQ(m_cloud.Count("UnInit"), 1u);
}

// A user's hold on a cloud identifier, which it gives back with its last reference.
struct HeldCloudId final : IKXRef {
    explicit HeldCloudId(INIMBServer& server) : server(server) {}
    ~HeldCloudId() override
    {
        if (cloudId)
            server.ReleaseCloudID(*cloudId);
    }
    IKXSignal& Signal() { return cloudId->Signal(); }

    INIMBServer& server;
    INIMBServer::CloudIdPtr cloudId;
};

// An identifier tells of its mapping on the mapping's thread with no lock held, and stays while it maps: its user may
// leave, subscribe another or give the identifier back there, while others come and go.
TEST_F(Cloud, AMappingsCallbackMayLeaveJoinOrGiveItBackWhileOthersComeAndGo)
{
    Install(kP2P);
    INIMBServer server(CKXUrl("nimb://owner:cloudkey@localhost:8800/"));
    server.Start();
    Crowd<HeldCloudId>{.rounds = 30,
                       .make =
                           [&](int round) {
                               // The mapping waits until the actor has subscribed.
                               m_cloud.Set("hold", 1);
                               auto held = KXMake<HeldCloudId>(server);
                               EXPECT_EQ(server.GetCloudID(held->cloudId, "cam" + std::to_string(round)), kOk);
                               return held;
                           },
                       .start = [&](HeldCloudId&, int) { m_cloud.Set("hold", 0); }}
        .Run();
    EXPECT_TRUE(Soon([&] { return m_cloud.Count("DelPort") == 30; }));
}

// A cloud device's hold on its server and on an identifier there, both given back with its last reference.
struct HeldServer final : IKXRef {
    HeldServer(CCloudServers& servers, const CKXUrl& url) : servers(servers), server(servers.GetServer(url)) {}
    ~HeldServer() override
    {
        if (cloudId)
            server.ReleaseCloudID(*cloudId);
        servers.ReleaseServer(server, true);
    }
    IKXSignal& Signal() { return server.Signal(); }

    CCloudServers& servers;
    INIMBServer& server;
    INIMBServer::CloudIdPtr cloudId;
};

// A server tells of each port on the mapping's thread with no lock held: its user may leave, subscribe another or give
// the server back there, and the server then goes once the mapping has ended, while others come and go.
TEST_F(Cloud, APortReportsCallbackMayLeaveJoinOrGiveTheServerBackWhileOthersComeAndGo)
{
    constexpr int kRounds = 30;
    Install(kP2P);
    CCloudServers servers;
    const CKXUrl url("nimb://owner:cloudkey@localhost:8800/");
    Crowd<HeldServer>{.rounds = kRounds,
                      .make =
                          [&](int round) {
                              // The mapping waits until the actor has subscribed.
                              m_cloud.Set("hold", 1);
                              auto held = KXMake<HeldServer>(servers, url);
                              EXPECT_EQ(held->server.GetCloudID(held->cloudId, "cam" + std::to_string(round)), kOk);
                              return held;
                          },
                      .start = [&](HeldServer&, int) { m_cloud.Set("hold", 0); },
                      .check =
                          [&](int round) {
                              EXPECT_TRUE(Soon([&] { return m_cloud.Count("Destroy") == size_t(round) + 1; }))
                                  << "round " << round;
                          }}
        .Run();
    EXPECT_EQ(m_cloud.Count("DelPort"), size_t(kRounds));
}

// Settings that waited for a login are given on the server's own thread, which the second library tells of its service
// at once: the server's user may give it back there, and the server's thread then ends after the call.
TEST_F(Cloud, AServiceCallbackMayLeaveJoinOrGiveTheServerBackOnTheServersThread)
{
    constexpr int kRounds = 30;
    constexpr int kLoginRetryMs = 5000;
    CCloudServers servers;
    const std::string url = Mrvs();
    Crowd<HeldServer>{.rounds = kRounds,
                      .make =
                          [&](int) {
                              // The settings find no library, and wait.
                              std::filesystem::remove(m_program.Path(kMrv));
                              auto held = KXMake<HeldServer>(servers, CKXUrl(url));
                              held->server.ConfigureMrv(url);
                              return held;
                          },
                      .start = [&](HeldServer&, int) { Install(kMrv); },
                      .drive =
                          [](HeldServer*, const std::atomic<bool>& hasActed) {
                              while (!hasActed) {
                                  os::Sleep(10);
                                  os::AdvanceClock(kLoginRetryMs);
                              }
                          },
                      .check =
                          [&](int round) {
                              EXPECT_TRUE(WaitFor([&] {
                                  CKXThread::ReapDestroyed(false);
                                  return m_cloud.Count("UnInit") == size_t(round) + 1;
                              })) << "round "
                                  << round;
                          }}
        .Run();
}

} // namespace
} // namespace test
