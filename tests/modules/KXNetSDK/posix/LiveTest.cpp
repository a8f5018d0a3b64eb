#include "Fixture.h"
#include "KXMedia/KXMediaDesc.h"
#include "kxbase/KXText.h"

#include <thread>

using namespace test;

namespace {

class ZutaLive : public ZutaFixture {
protected:
    // Opens the streams while the device does not answer.
    void OpenDuringLogin(std::initializer_list<Tap*> taps)
    {
        m_device.Stall(true);
        for (Tap* tap : taps)
            EXPECT_EQ(tap->Open(), kOk);
        m_device.Stall(false);
    }

    void RestartEngine(const std::string& settings)
    {
        const TempFolder folder;
        WriteText(folder.Path("config.xml"),
                  "<Config><KXNetSDK><ConfigParam>" + settings + "</ConfigParam></KXNetSDK></Config>");
        m_engine.reset();
        m_engine.emplace(std::vector<KXModule>{{"KXNetSDK", KXNetSDK_GetModuleOps}}, folder.Path("config.xml").c_str());
    }

    bool LastLoginHolds(std::string_view text) const
    {
        const sim::Bytes login = m_device.Requests(kLoginCommand).back().bytes;
        return std::string(login.begin(), login.end()).find(text) != std::string::npos;
    }
};

TEST_F(ZutaLive, DeliversTheSourcesPicturesOnceTheLoginHasEnded)
{
    m_device.Change([](sim::Options& options) {
        options.livePace = sim::Pace::FullSpeed;
        options.liveRepeats = options.obeysKeyFrameRequests = false;
    });
    m_device.HoldMedia(true);
    Tap tap(LiveUrl());
    KXPtr<CPacket> head;
    EXPECT_EQ(tap->GetHeadPacket(head), kWrongState);
    OpenDuringLogin({&tap});
    ASSERT_TRUE(tap.Hears("4101 2116"));
    m_device.HoldMedia(false);

    ASSERT_TRUE(WaitFor([&] { return tap.Frames().size() == kClipFrames; }));
    EXPECT_EQ(Decoded(tap.Frames()), FrameMd5(m_clipPath));
    EXPECT_EQ(tap->GetHeadPacket(head), kOk);
    EXPECT_EQ(head, tap.Frames()[70]);
    KXPtr<CKXMediaDesc> desc;
    ASSERT_EQ(tap->GetMediaDesc(desc), kOk);
    EXPECT_EQ(desc->video->Width(), 160);
    EXPECT_EQ(m_device.Count(kProbeCommand), 0u);
}

TEST_F(ZutaLive, BitRateIsInKilobytes)
{
    Tap tap(LiveUrl());
    tap.Open();
    ASSERT_TRUE(tap.GetsFrames(50));
    const double expected = double(Payloads(tap.Frames()).size()) / 2 / 1024;
    EXPECT_GT(tap->GetBitRate(), expected / 4);
    EXPECT_LT(tap->GetBitRate(), expected * 4);
}

TEST_F(ZutaLive, ViewsShareLoginAndPlayAndTheLastOneClosesEveryLink)
{
    Tap first(LiveUrl()), second(LiveUrl()), sub(LiveUrl(1, 2));
    OpenDuringLogin({&first, &second});
    ASSERT_TRUE(first.GetsFrames() && second.GetsFrames());
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
    EXPECT_EQ(m_device.Count(kMediaCommand), 1u);

    ASSERT_EQ(sub.Open(), kOk);
    ASSERT_TRUE(sub.GetsFrames());
    EXPECT_EQ(sub.Frames().front()->GetWidth(), 80);
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);
    EXPECT_EQ(sub.Events(), "2116");
    EXPECT_EQ(first.Events(), "4101 2116");

    first->Stop();
    EXPECT_TRUE(second.GetsFrames());
    second->Stop();
    EXPECT_TRUE(sub.GetsFrames());
    EXPECT_EQ(m_device.LiveStreams(), 2u) << "the streams of a channel close together";
    sub->Stop();
    EXPECT_TRUE(AllLinksClose());
    EXPECT_EQ(sub->RequestKeyFrame(), kWrongState);
}

TEST_F(ZutaLive, ReportsACutLinkOnceAndGoesOn)
{
    Tap main(LiveUrl()), sub(LiveUrl(2, 2));
    OpenDuringLogin({&main, &sub});
    ASSERT_TRUE(main.GetsFrames() && sub.GetsFrames());
    m_device.CutLinks();

    ASSERT_TRUE(main.HearsTheDeviceReturn());
    EXPECT_TRUE(main.GetsFrames() && sub.GetsFrames());
    EXPECT_EQ(main.Events(), "4101 2116 4102 4103");
    EXPECT_EQ(sub.Events(), "4101 2116 4102 4103");
}

TEST_F(ZutaLive, AfterANewLoginAChannelThatHasGoneEndsAndANewOneOpens)
{
    Tap first(LiveUrl(1)), fourth(LiveUrl(4));
    OpenDuringLogin({&first, &fourth});
    ASSERT_TRUE(first.GetsFrames() && fourth.GetsFrames());
    m_device.Change([&](sim::Options& options) { options.Serve(2, m_clip, m_subClip); });
    m_device.CutLinks();
    ASSERT_TRUE(first.HearsTheDeviceReturn());
    EXPECT_TRUE(fourth.Hears("4103 2104:-11"));
    EXPECT_TRUE(first.GetsFrames());
    EXPECT_TRUE(Stays([&] { return !fourth.Events().ends_with("2116"); }));

    m_device.Change([&](sim::Options& options) { options.Serve(8, m_clip, m_subClip); });
    m_device.CutLinks();
    ASSERT_TRUE(first.HearsTheDeviceReturn());
    Tap seventh(LiveUrl(7));
    ASSERT_EQ(seventh.Open(), kOk);
    EXPECT_TRUE(seventh.GetsFrames() && first.GetsFrames());
}

TEST_F(ZutaLive, ARefusedLoginIsNotRetriedUntilItsUsersHaveLeft)
{
    m_device.Change([](sim::Options& options) { options.refuseLogin = 0; });
    Tap refused(LiveUrl()), late(LiveUrl(2));
    OpenDuringLogin({&refused});
    ASSERT_TRUE(refused.Hears("4101:-29"));
    m_device.Change([](sim::Options& options) { options.refuseLogin.reset(); });
    EXPECT_EQ(late.Open(), -29);
    EXPECT_EQ(m_device.Count(kLoginCommand), 1u);

    refused->Stop();
    EXPECT_EQ(late.Open(), kOk);
    EXPECT_TRUE(late.GetsFrames());
}

TEST_F(ZutaLive, RefusesBadUrlsAndHoldsNothing)
{
    EXPECT_FALSE(KXCore_CreateInterface("IKXStream", "rtsp://127.0.0.1/"));
    EXPECT_FALSE(KXCore_CreateInterface("ikxstream", LiveUrl().c_str()));
    EXPECT_FALSE(KXNetSDK_CreateInterface(nullptr, LiveUrl().c_str()));
    EXPECT_FALSE(KXNetSDK_CreateInterface("IKXStream", nullptr));
    EXPECT_EQ(Tap(LiveUrl() + "/ap=x").Open(), kBadArgument);

    Tap tap(LiveUrl(1, 5));
    EXPECT_EQ(tap.Open(), kBadArgument);
    EXPECT_TRUE(AllLinksClose());
}

TEST_F(ZutaLive, AFailedStartReachesOnlyItsOwnUrlAndIsTriedAgain)
{
    Tap good(LiveUrl()), missing(LiveUrl(9)), again(LiveUrl(9));
    OpenDuringLogin({&good, &missing});
    const std::string cannotOpen = "2104:" + std::to_string(int(0x80000005));
    ASSERT_TRUE(missing.Hears("4101 " + cannotOpen));
    EXPECT_TRUE(good.Hears("4101 2116"));

    again.Open();
    EXPECT_TRUE(again.Hears(cannotOpen));
    EXPECT_EQ(again.Events(), cannotOpen);
}

TEST_F(ZutaLive, SwitchesTheSubStream)
{
    Tap tap(LiveUrl());
    tap.Open();
    ASSERT_TRUE(tap.GetsFrames());
    EXPECT_EQ(tap->SendData(5), kBadArgument);
    ASSERT_EQ(tap->SendData(2), kOk);
    tap.Forget();
    ASSERT_TRUE(tap.GetsFrames());
    EXPECT_EQ(tap.Frames().front()->GetWidth(), 80);
    EXPECT_EQ(m_device.LiveStreams(), 1u);
}

TEST_F(ZutaLive, TheUrlChoosesHowToLogIn)
{
    {
        Tap sessionsOnly(LiveUrl(1, 2) + "/ap=2");
        sessionsOnly.Open();
        EXPECT_TRUE(WaitFor([&] { return sessionsOnly.Events().starts_with("2104"); }));
        EXPECT_TRUE(m_device.Connections().empty());
    }
    Tap probing(LiveUrl() + "/ap=3");
    probing.Open();
    EXPECT_TRUE(probing.GetsFrames());
    EXPECT_EQ(m_device.Count(kProbeCommand), 1u);

    Tap overIpv6(KX_Replaced(LiveUrl(), "127.0.0.1", "[::1]"));
    overIpv6.Open();
    EXPECT_TRUE(overIpv6.GetsFrames());
    EXPECT_TRUE(m_device.Connections().back().ipv6);
}

// No opener waits for the device: a login of the sub-stream's own and the play's sub-link are made on a task.
TEST_F(ZutaLive, StreamsOfASilentDeviceOpenAtOnceAndAFailedSubStreamLoginIsNotTriedAgain)
{
    Tap main(LiveUrl());
    main.Open();
    ASSERT_TRUE(main.GetsFrames());
    m_device.Stall(true);

    Tap sub(LiveUrl(1, 2)), otherMain(LiveUrl(2));
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_EQ(sub.Open(), kOk);
    EXPECT_EQ(otherMain.Open(), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - opened, kAtOnce);
    // Its own login finds no answer, and the sub-stream then plays over the main login.
    EXPECT_TRUE(WaitFor([&] { return os::Sleep(50), os::AdvanceClock(1000), sub.Events() == "2116"; }));

    Tap laterSub(LiveUrl(2, 2));
    laterSub.Open();
    EXPECT_TRUE(WaitFor([&] { return laterSub.Events() == "2116"; }, 5s));
    EXPECT_EQ(otherMain.Events(), "2116");

    // Once the device is back, the next sub-stream is given a login of its own again.
    m_device.Stall(false);
    m_device.CutLinks();
    ASSERT_TRUE(main.HearsTheDeviceReturn());
    const size_t logins = m_device.Count(kLoginCommand);
    Tap backSub(LiveUrl(3, 2));
    backSub.Open();
    EXPECT_TRUE(backSub.GetsFrames());
    EXPECT_EQ(m_device.Count(kLoginCommand), logins + 1);
}

TEST_F(ZutaLive, FollowsTheConfiguration)
{
    const auto watchBriefly = [this] {
        Tap tap(LiveUrl());
        tap.Open();
        EXPECT_TRUE(tap.GetsFrames(1));
    };
    watchBriefly();
    EXPECT_TRUE(LastLoginHolds("C0000"));
    KXNetSDK_SetParam(0, "C0815");
    watchBriefly();
    EXPECT_TRUE(LastLoginHolds("C0815"));

    RestartEngine("<CustomID>C4711</CustomID><AutoReconn>0</AutoReconn>");
    Tap tap(LiveUrl());
    tap.Open();
    ASSERT_TRUE(tap.GetsFrames(1));
    EXPECT_TRUE(LastLoginHolds("C4711"));
    m_device.CutLinks();
    ASSERT_TRUE(tap.Hears("4102"));
    EXPECT_TRUE(Stays([this] { return os::Sleep(50), os::AdvanceClock(1500), m_device.AcceptedLogins() == 3; }, 2s));
}

TEST_F(ZutaLive, TheLastStopOfTheModuleLogsOutAndLeavesStreamsHarmless)
{
    Tap tap(LiveUrl());
    tap.Open();
    EXPECT_EQ(KXNetSDK_ModuleInit(nullptr), 2);
    EXPECT_EQ(KXNetSDK_ModuleUninit(), 1);
    ASSERT_TRUE(tap.GetsFrames());

    m_engine.reset();
    EXPECT_TRUE(AllLinksClose());
    EXPECT_EQ(tap->RequestKeyFrame(), kFailed);
    EXPECT_FALSE(KXNetSDK_CreateInterface("IKXStream", LiveUrl().c_str()));
}

// A device that reads the binds of a closed sub-link and of its successor at once may take them in either order.
TEST_F(ZutaLive, AStreamOpenedRightAfterAnotherOfItsChannelClosedGetsFrames)
{
    Tap holder(LiveUrl(2));
    holder.Open();
    ASSERT_TRUE(holder.GetsFrames());

    m_device.Stall(true);
    Tap gone(LiveUrl()), next(LiveUrl());
    gone.Open();
    ASSERT_TRUE(gone.Hears("2116"));
    gone->Stop();
    next.Open();
    ASSERT_TRUE(next.Hears("2116"));
    m_device.Stall(false);
    EXPECT_TRUE(next.GetsFrames()) << next.Events();
}

// Its play would open and close a sub-link for nothing, just as the next stream of the channel binds its own.
TEST_F(ZutaLive, AStreamStoppedWhileItsOwnLoginWaitsAsksTheDeviceForNothing)
{
    Tap holder(LiveUrl(2));
    holder.Open();
    ASSERT_TRUE(holder.GetsFrames());

    m_device.Change([](sim::Options& options) { options.answerDelayMs = 60'000; });
    Tap sub(LiveUrl(1, 2));
    sub.Open();
    ASSERT_TRUE(WaitFor([&] { return m_device.Count(kLoginCommand) == 2; }));
    sub->Stop();
    m_device.Change([](sim::Options& options) { options.answerDelayMs = 0; });
    ASSERT_TRUE(WaitFor([&] { return m_device.AcceptedLogins() == 2; }));
    EXPECT_TRUE(Stays([&] { return m_device.Count(kMediaCommand) == 1 && m_device.Count(kBindCommand) == 1; }, 2s));
}

TEST_F(ZutaLive, SurvivesStreamsComingAndGoingOnManyThreads)
{
    const std::string recording = AddRecording({.clip = m_clip});
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 6; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 12; ++round) {
                const bool isFile = thread >= 4;
                Tap tap(isFile ? recording : LiveUrl(1 + round % 2, 1 + thread % 2),
                        isFile ? "IKXStreamFileR" : "IKXStream");
                tap->SetOption(1);
                EXPECT_EQ(tap.Open(), kOk);
                EXPECT_EQ(tap->Start(), kOk);
                if (round % 4 == thread % 4)
                    EXPECT_TRUE(WaitFor([&] { return !tap.Frames().empty(); })) << tap.Events();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(AllLinksClose());
}

} // namespace
