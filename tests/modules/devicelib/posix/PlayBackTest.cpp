#include "SdkFixture.h"

#include "devicelib/channels/DownloadChannel.h"
#include "devicelib/protocol/FramePack.h"
#include "support/Folders.h"

namespace GX_LIB {
namespace {

constexpr SdkDateTime kStart{2024, 1, 1, 0, 0, 0};

SdkDateTime After(int seconds)
{
    return FromSeconds(ToSeconds(kStart) + seconds);
}

class DevicePlayBack : public SdkFixture {
protected:
    SdkHandle Start(const sim::Recording& recording, int from, int to, SdkPlayBackItemCallback onItem = nullptr)
    {
        const DvrRecordFileInfo file{.channel = recording.channel,
                                     .fileSize = recording.Kilobytes(),
                                     .start = kStart,
                                     .end = After(recording.seconds),
                                     .diskNumber = sim::Recording::kDisk,
                                     .startCluster = 1,
                                     .recordKind = 1,
                                     .trailingPosition = !recording.jpeg.empty()};
        const SdkDateTime start = After(from), end = After(to);
        return SDK_PlayBackByTime(m_handle, &start, &end, &OnProgress, this, onItem, this, &file, &OnData);
    }

    static DevicePlayBack& Self(void* user) { return *static_cast<DevicePlayBack*>(user); }

    static void OnData(SdkHandle play, int kind, const uint8_t* data, int length, void* user)
    {
        Self(user).m_kind = kind;
        Frames::Add(play, kind, data, length, &Self(user).m_frames);
    }

    static void OnProgress(SdkHandle, int totalKb, int reachedKb, void* user)
    {
        DevicePlayBack& self = Self(user);
        if (reachedKb == kSdkProgressEnd) {
            self.m_framesAtEnd = self.m_frames.Count();
            ++self.m_ends;
        } else if (reachedKb == kSdkProgressLinkLost) {
            self.m_framesAtLoss = self.m_frames.Count();
            ++self.m_losses;
        } else {
            EXPECT_GE(reachedKb, self.m_reachedKb.exchange(reachedKb));
            EXPECT_LT(reachedKb, totalKb);
        }
    }

    // Refuses everything while told to, and afterwards every third offer.
    static int Reluctant(SdkHandle, int, const void* item, int length, void* user)
    {
        EXPECT_EQ(FrameBytes(*static_cast<const CAutoBufferPtr*>(item)).size(), size_t(length));
        if (Self(user).m_refusesAll)
            return kSdkDataRefused;
        return ++Self(user).m_offers % 3 == 0 ? kSdkDataBusy : kSdkDataTaken;
    }

    static int PausingOnce(SdkHandle, int, const void*, int, void* user)
    {
        const int offer = ++Self(user).m_offers;
        return offer == 1 ? kSdkDataPause : offer == 2 ? kSdkDataResume : kSdkDataTaken;
    }

    std::atomic<bool> m_refusesAll = true;
    std::atomic<int> m_offers = 0, m_ends = 0, m_losses = 0, m_reachedKb = 0, m_kind = -1;
    std::atomic<size_t> m_framesAtEnd = 0, m_framesAtLoss = 0;
};

TEST_F(DevicePlayBack, RefusedFramesArriveOnceInOrderBeforeOneEndNotice)
{
    const sim::Recording recording{.channel = 2, .clip = SimClip(kCodecH264), .seconds = 6};
    Login({.recordings = {recording}, .cutting = {50, 4000, true}});
    const SdkHandle play = Start(recording, 0, 60, &Reluctant);
    int32_t position[2] = {};
    ASSERT_TRUE(WaitFor([&] { return SDK_GetDownloadPos(play, position) && position[0] == 150; }));
    EXPECT_TRUE(Stays([&] { return m_ends == 0 && m_frames.Count() == 0; }));

    m_refusesAll = false;
    ASSERT_TRUE(WaitFor([&] { return m_ends == 1; }));
    EXPECT_TRUE(Stays([&] { return m_ends == 1; }));
    const std::vector<Bytes> frames = m_frames.All();
    ASSERT_EQ(frames.size(), 150u);
    EXPECT_EQ(m_framesAtEnd, 150u);
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(Payload(frames[i]) == recording.clip->frames[i % kClipFrames].data) << i;
        EXPECT_EQ(UnpackTime(FieldView(frames[i]).U32(8)), After(int(i / 25)));
    }
    EXPECT_GT(m_reachedKb, int(recording.Kilobytes() * 9 / 10));

    EXPECT_TRUE(SDK_StopPlayBack2(play));
    EXPECT_TRUE(WaitFor([&] { return m_sim->Count(0xC9) == 2 && m_sim->OpenConnections(sim::Role::Service) == 0; }));
    ExpectNoViolations();
}

TEST_F(DevicePlayBack, APictureGivesItsJpegBytes)
{
    const sim::Recording picture{.jpeg = test::ReadBytes(test::TestClip(kCodecJpeg, 160, 120, 1))};
    Login({.recordings = {picture}});
    ASSERT_TRUE(Start(picture, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return m_ends == 1; }));
    EXPECT_THAT(m_frames.All(), testing::ElementsAre(picture.jpeg));
    EXPECT_EQ(m_kind, kSdkDataPicture);
    EXPECT_EQ(m_sim->Requests(0xCB).at(0)[27], 3);
    ExpectNoViolations();
}

TEST_F(DevicePlayBack, TheRequestedSpanAndTheControlsReachTheDevice)
{
    const sim::Recording recording{.clip = SimClip(kCodecH264), .seconds = 600};
    Login({.recordings = {recording}, .playbackPace = sim::Pace::RealTime});
    const SdkHandle play = Start(recording, 60, 120, &PausingOnce);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 0; }));
    EXPECT_EQ(UnpackTime(FieldView(m_frames.All()[0]).U32(8)), After(60));
    EXPECT_EQ(m_sim->Requests(0xC2).at(0).bytes, Wire("0:C2 8:01 9:E8070101000100 16:0101 27:01 28:80004260"));

    EXPECT_TRUE(SDK_PausePlayBack(play, true));
    EXPECT_TRUE(SDK_PausePlayBack(play, false));
    EXPECT_TRUE(SDK_PlayBackControl(play, 1, 4));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xCA) == 1; }));
    Bytes pauseValues;
    for (const sim::Request& request : m_sim->Requests(0xCC))
        pauseValues.push_back(request[1]);
    EXPECT_EQ(pauseValues, (Bytes{0, 1, 0, 1}));

    m_sim->CutLinks();
    ASSERT_TRUE(WaitFor([&] { return m_disconnects == 1 && m_losses == 1; }));
    EXPECT_FALSE(SDK_PausePlayBack(play, true));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x8000007Cu);
    EXPECT_TRUE(SDK_Logout(m_handle));
    EXPECT_FALSE(SDK_PausePlayBack(play, true));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000004u);
    EXPECT_FALSE(SDK_PlayBackControl(play, 1, 1));
    EXPECT_EQ(SDK_GetLastError(), -1);
}

TEST_F(DevicePlayBack, ALostPlaybackLinkIsToldOnceAfterTheFramesThatCameBeforeIt)
{
    const sim::Recording recording{.clip = SimClip(kCodecH264), .seconds = 600};
    Login({.recordings = {recording}, .playbackPace = sim::Pace::RealTime});
    m_refusesAll = false;
    Start(recording, 0, 600, &Reluctant);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 10; }));
    m_sim->CutLinks(sim::Role::Service);
    ASSERT_TRUE(WaitFor([&] { return m_losses == 1; }));
    EXPECT_TRUE(Stays([&] { return m_losses == 1 && m_ends == 0 && m_frames.Count() == m_framesAtLoss; }));
    EXPECT_EQ(m_disconnects, 0);
}

TEST_F(DevicePlayBack, AnEndAloneEndsThePlayOnceAfterAShortWaitAndNoLaterLossUndoesAnEnd)
{
    for (const bool playsNothing : {false, true}) {
        const sim::Recording recording{.clip = SimClip(kCodecH264), .seconds = 2};
        Login({.recordings = {recording}, .playsNothing = playsNothing});
        m_ends = m_losses = 0;
        const size_t before = m_frames.Count();
        const SdkHandle play = Start(recording, 0, 60);
        ASSERT_TRUE(play);
        if (playsNothing) {
            ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC2) == 1; }));
            EXPECT_TRUE(Stays([&] { return m_ends == 0; })) << "it may still answer the stop that came first";
            os::AdvanceClock(CDvrDownLoadChannel::kEmptyEndWaitMs);
        }
        ASSERT_TRUE(WaitFor([&] { return m_ends == 1; })) << playsNothing;
        EXPECT_EQ(m_frames.Count() - before, playsNothing ? 0u : 50u);

        m_sim->CutLinks(sim::Role::Service);
        EXPECT_TRUE(Stays([&] { return m_ends == 1 && m_losses == 0; })) << playsNothing;
        EXPECT_TRUE(SDK_StopPlayBack2(play));
        SDK_Logout(m_handle);
    }
}

TEST_F(DevicePlayBack, AnEndThatDataFollowsIsNoEnd)
{
    const sim::Recording recording{.clip = SimClip(kCodecH264), .seconds = 600};
    Login({.recordings = {recording}, .playbackPace = sim::Pace::RealTime});
    // As devices answer the stop with which a play opens.
    m_sim->Intercept([](const sim::Request& request) {
        return request.Command() == 0xC9 ? std::optional(sim::Packet(0xBB, {{8, request[8]}})) : std::nullopt;
    });
    Start(recording, 0, 600);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 5; }));
    os::AdvanceClock(2 * CDvrDownLoadChannel::kEmptyEndWaitMs);
    EXPECT_TRUE(Stays([&] { return m_ends == 0; }));
}

TEST_F(DevicePlayBack, NeedsADataCallbackAndAnAcknowledgedBind)
{
    Login({});
    const DvrRecordFileInfo file{};
    EXPECT_FALSE(SDK_PlayBackByTime(m_handle, &kStart, &kStart, &OnProgress, this, nullptr, this, &file, nullptr));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000007u);

    m_sim->Intercept(
        [](const sim::Request& request) { return request.Command() == 0xF1 ? std::optional(Bytes()) : std::nullopt; });
    std::atomic<uint32_t> error = 0;
    os::Thread opener;
    opener.Start([&] { error = Start({}, 0, 0) ? 1 : SDK_GetLastError(); });
    ASSERT_TRUE(WaitFor([&] { return os::Sleep(50), os::AdvanceClock(500), error != 0; }));
    EXPECT_EQ(error, 0x80000005u);
    EXPECT_EQ(m_sim->Count(0xC2), 0u);
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 1; }));
}

} // namespace
} // namespace GX_LIB
