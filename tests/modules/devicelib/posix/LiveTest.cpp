/*
 * Tests live video against a simulated device: opening and stopping streams, the frames that
 * arrive, and what becomes of them when links are cut, go idle or fall silent. Frames are gathered
 * by callbacks and compared with the clip that the device plays. A login has one main link plus
 * sub-links that carry the streams, and several tests cut one kind or the other and count the
 * requests with which the library restores them. Tests that depend on timeouts advance the clock
 * by hand.
 */
#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"

#include "devicelib/protocol/PackedTime.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/Peer.h"

namespace GX_LIB {
namespace {

class DeviceLive : public SdkFixture {
protected:
    void TickAfter(int milliseconds)
    {
        os::AdvanceClock(milliseconds);
        // Setting this item makes the device do its periodic work at the new time, without waiting
        // for the library's own tick.
        Device().SetInfo(kItemTick);
    }
};

// Each frame is one of the clip's, and each that is no key frame follows the one before it there.
void ExpectDecodable(const Frames& frames, const sim::Clip& clip)
{
    // No index equals this value, so the first frame received has to be a key frame.
    size_t next = SIZE_MAX;
    for (const Bytes& frame : frames.All()) {
        const auto isIt = [&](const sim::VideoFrame& source) { return source.data == Payload(frame); };
        const size_t index = std::find_if(clip.frames.begin(), clip.frames.end(), isIt) - clip.frames.begin();
        ASSERT_LT(index, clip.frames.size());
        // When the clip starts over, next is one past its last frame, so the first frame of the
        // new round has to be a key frame again.
        ASSERT_TRUE(clip.frames[index].key || index == next);
        next = index + 1;
    }
}

TEST_F(DeviceLive, ClipsCutAtEveryOffsetDecodeLikeTheSourceAndCrossMidnight)
{
    for (int codec : {kCodecH264, kCodecH265}) {
        const auto clip = SimClip(codec);
        clip->audio = Noise(320 * kClipFrames, 1);
        Frames frames;
        {
            // Keeps standard output captured until the logout is done, so the block must not end
            // earlier.
            const QuietOutput quiet;
            Login(sim::Options{.liveStart = sim::DateTime{2024, 2, 28, 23, 59, 59},
                               .livePace = sim::Pace::FullSpeed,
                               .liveRepeats = false,
                               .cutting = {1, 1, true}}
                      .Serve(2, clip));
            Play(1, kPlayMainStream, frames);
            (void)WaitFor([&] { return frames.Count() == 2 * kClipFrames; });
            // Logging out before the count is checked means that the frames no longer change while
            // they are read.
            SDK_Logout(m_handle);
        }
        // One audio frame of 320 bytes comes with each picture, hence twice the clip's length.
        ASSERT_EQ(frames.Count(), 2u * kClipFrames);

        Bytes video, audio;
        int pictures = 0;
        for (const Bytes& frame : frames.All()) {
            const FieldView header(frame);
            if (frame[3] == 0xE3) {
                EXPECT_EQ(frame[14], kCodecG711A);
                audio = std::move(audio) + Payload(frame);
                continue;
            }
            EXPECT_EQ(frame[14], codec);
            // Pictures are 40 ms apart, so 0 to 24 fill the last second of 28 February and number
            // 25 opens the 29th, 2024 being a leap year. Only these two seconds are told apart, so
            // the clip may have at most 50 pictures.
            EXPECT_EQ(UnpackTime(header.U32(8)),
                      (pictures < 25 ? SdkDateTime{2024, 2, 28, 23, 59, 59} : SdkDateTime{2024, 2, 29, 0, 0, 0}));
            // The low ten bits hold the milliseconds: 960 for picture 24, 0 again for picture 25.
            EXPECT_EQ(header.U16(12) & 0x3FF, pictures++ * 40 % 1000);
            video = std::move(video) + Payload(frame);
        }
        const test::TempFolder folder;
        const std::string path = folder.Path(codec == kCodecH264 ? "live.h264" : "live.hevc");
        test::WriteBytes(path, video);
        // The joined payloads must decode to the same pictures as the source file, so a byte lost
        // or doubled at a cut would show up.
        EXPECT_EQ(test::FrameMd5(path), test::FrameMd5(test::TestClip(codec)));
        EXPECT_TRUE(audio == clip->audio);
        ExpectNoViolations();
    }
}

TEST_F(DeviceLive, SixtyFourStreamsPlayAtOnce)
{
    const auto clip = SimClip(kCodecH264);
    Login(sim::Options{.cutting = {100, 3000, true}}.Serve(64, clip));
    // Sized once and never grown, because the streams keep delivering into these elements.
    std::vector<Frames> frames(64);
    for (int channel = 0; channel < 64; ++channel)
        Play(channel, kPlayDefault, frames[channel]);
    EXPECT_TRUE(WaitFor(
        [&] { return std::all_of(frames.begin(), frames.end(), [](const Frames& f) { return f.Count() > 12; }); }));
    EXPECT_EQ(m_sim->LiveStreams(), 64u);
    SDK_Logout(m_handle);
    for (const Frames& received : frames)
        ExpectDecodable(received, *clip);
    ExpectNoViolations();
}

TEST_F(DeviceLive, BadOpensAndHandlesGiveTheirErrors)
{
    Login({});
    const auto errorOf = [&](int channel, int playType, int linkType = kLinkDefault) {
        // A value set beforehand shows whether the failing call stored an error of its own. Play
        // type 13 does not, so the 5 comes back.
        SDK_SetLastError(5);
        return SDK_RealPlayByType(m_handle, channel, playType, linkType) ? 0u : uint32_t(SDK_GetLastError());
    };
    EXPECT_EQ(errorOf(0, kPlayMainStream), 0u);
    // Channel 0 is already playing its main stream, so the default stream is refused there, while
    // 4 and -1 lie outside the device's channels.
    EXPECT_EQ(errorOf(0, kPlayDefault), 0x80000005u);
    EXPECT_EQ(errorOf(4, kPlayDefault), 0x80000005u);
    EXPECT_EQ(errorOf(-1, kPlayDefault), 0x80000005u);
    EXPECT_EQ(errorOf(1, kPlayDefault, kLinkMulticast), 0x80000005u);
    EXPECT_EQ(errorOf(4, kPlayPreview4), 0x80000007u);
    EXPECT_EQ(errorOf(0, 13), 5u);
    // A login handle is no play handle, and the stop must tell them apart.
    EXPECT_FALSE(SDK_StopRealPlay(m_handle));
    EXPECT_EQ(uint32_t(SDK_GetLastError()), 0x80000004u);

    EXPECT_TRUE(SDK_MakeKeyFrame(m_handle, 2, 1));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x80) == 1; }));
    EXPECT_EQ(m_sim->Requests(0x80)[0].bytes, Wire("0:80 8:0201"));
}

TEST_F(DeviceLive, APreviewGivesItsPacketBodies)
{
    // The device is set up by hand here, since its answers have to be replaced before the login
    // asks for them.
    m_sim.emplace();
    m_sim->Intercept([](const sim::Request& request) {
        return request.Command() == 0x0A   ? Wire("0:B0 1:0101 10:08")
               : request.Command() == 0xA4 ? Wire("0:B4 8:1A")
                                           : Bytes();
    });
    ASSERT_TRUE(m_handle = TryLogin("secret", kLoginTcp, kLoginWithoutProbe));
    const SdkHandle preview = Play(5, kPlayPreview4, m_frames);
    m_sim->Send(1, WithBody("0:BC 8:08", {1, 2}));
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() == 1; }));
    // The client gets the body alone, without the 32-byte header in front of it.
    EXPECT_EQ(m_frames.All()[0], (Bytes{1, 2}));
    EXPECT_TRUE(SDK_StopRealPlay(preview));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x11) == 2; }));
    // Start and stop use the same command; the stop differs in leaving bytes 24 and 25 at zero.
    EXPECT_EQ(m_sim->Requests(0x11)[0].bytes, Wire("0:11 24:0401"));
    EXPECT_EQ(m_sim->Requests(0x11)[1].bytes, Wire("0:11"));
}

TEST_F(DeviceLive, LinksCutInMidFrameComeBackWithCleanFrames)
{
    const auto main = SimClip(kCodecH264), sub = SimClip(kCodecH265, 128, 96);
    ReconnectAutomatically();
    Login(sim::Options().Serve(2, main, sub));
    Play(0, kPlayMainStream, m_frames);
    Play(1, kPlaySecondStream, m_otherFrames);
    ASSERT_TRUE(Device().OpenChannel(DvrChannelType::Alarm, {.channel = kListenExtended}));
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 2 && m_otherFrames.Count() > 2 && m_sim->Count(0x68) == 57; }));

    m_sim->CutLinks();
    ASSERT_TRUE(WaitFor([&] { return m_disconnects == 1; }));
    ASSERT_TRUE(HurryUntil([&] { return m_reconnects == 1; }));
    // Counted after the reconnect, so the frames awaited next have come over the new links.
    const size_t before = m_frames.Count(), otherBefore = m_otherFrames.Count();
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > before + 3 && m_otherFrames.Count() > otherBefore + 3; }));

    // Several links were cut, but the client hears of one disconnect only.
    EXPECT_EQ(m_disconnects, 1);
    EXPECT_EQ(m_sim->AcceptedLogins(), 2u);
    // A sub-link is bound with 0xF1: two for the two streams at first, and two more after the cut.
    EXPECT_EQ(m_sim->Count(0xF1), 4u);
    EXPECT_TRUE(WaitFor([&] { return m_sim->Count(0x68) == 2 * 57; }));
    ExpectDecodable(m_frames, *main);
    ExpectDecodable(m_otherFrames, *sub);
    ExpectNoViolations();
}

TEST_F(DeviceLive, ACutSubLinkRebindsAndResumesItsSubStreamUnreported)
{
    const auto clip = SimClip(kCodecH264);
    Login(sim::Options().Serve(1, clip, clip));
    Play(0, kPlaySecondStream, m_frames);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 2; }));
    // Only the media sub-link is cut. The login's main link stands, so the client must not hear of
    // a disconnect.
    m_sim->CutLinks(sim::Role::Media);
    // The clock jumps by 1 s per poll, while the real 20 ms give the threads of the link time to
    // connect and bind.
    ASSERT_TRUE(WaitFor([&] { return os::Sleep(20), TickAfter(1000), m_sim->Count(0xF1) == 2; }));
    const size_t before = m_frames.Count();
    // The stream was requested again on the new sub-link, as the second 0x11 shows.
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x11) == 2 && m_frames.Count() > before + 3; }));
    ExpectDecodable(m_frames, *clip);
    EXPECT_EQ(m_disconnects, 0);
}

// The device takes the last bind that it reads for an index, and reads the old sub-link and the new one in any order.
TEST_F(DeviceLive, ASubLinkReplacedWhileTheDeviceIsBusyCarriesTheChannelsStreams)
{
    const auto clip = SimClip(kCodecH264);
    Login(sim::Options().Serve(1, clip, clip));
    // With the device stalled, both opens are issued before it has read either bind.
    m_sim->Stall(true);
    Play(0, kPlayMainStream, m_frames);
    Play(0, kPlaySecondStream, m_otherFrames);
    m_sim->Stall(false);
    EXPECT_TRUE(WaitFor([&] { return m_frames.Count() > 2 && m_otherFrames.Count() > 2; }));
    // Polled, because the device may notice only later that the replaced sub-link has closed.
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections(sim::Role::Media) == 1; }));
    ExpectNoViolations();
}

// The talk's sub-link follows the last channel, and a stream of a channel that has gone is not asked for again.
TEST_F(DeviceLive, ANewLoginTakesTheDevicesNewCountOfChannels)
{
    const auto clip = SimClip(kCodecH264);
    ReconnectAutomatically();
    Login(sim::Options().Serve(4, clip));
    Play(0, kPlayMainStream, m_frames);
    const SdkHandle gone = Play(3, kPlayMainStream, m_otherFrames);
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 2 && m_otherFrames.Count() > 2; }));
    const SdkHandle talking = SDK_StartTalk(
        m_handle, nullptr, [](SdkHandle, const uint8_t*, int, int, void*) {}, 0);
    ASSERT_TRUE(talking);

    // The device first shrinks to two channels, which removes channel 3, and then grows to eight.
    for (const int count : {2, 8}) {
        SCOPED_TRACE(count);
        m_sim->Change([&](sim::Options& options) { options.Serve(count, clip); });
        const int reconnects = m_reconnects;
        m_sim->CutLinks();
        ASSERT_TRUE(HurryUntil([&] { return m_reconnects == reconnects + 1; }));
        EXPECT_EQ(SDK_GetChannelCount(m_handle), count);
        const size_t before = m_frames.Count();
        EXPECT_TRUE(WaitFor([&] { return m_frames.Count() > before + 3; }));
        const Bytes speech = Noise(320, count);
        const size_t heard = m_sim->TalkPackets().size();
        // Speech is sent again on each poll, since the talk may not yet have its new sub-link when
        // the login is back.
        EXPECT_TRUE(WaitFor([&] {
            return SDK_TalkSendData(talking, speech.data(), int(speech.size())) > 0 &&
                   m_sim->TalkPackets().size() > heard;
        }));
        // In the first round the stream of the vanished channel must still be stoppable. In the
        // second its handle is already closed, so the result is ignored.
        EXPECT_TRUE(SDK_StopRealPlay(gone) || count != 2);
    }
    Frames sixth;
    Play(6, kPlayMainStream, sixth);
    EXPECT_TRUE(WaitFor([&] { return sixth.Count() > 2; }));
    EXPECT_TRUE(SDK_StopTalk(talking));
    ExpectNoViolations();
}

TEST_F(DeviceLive, AFinalRefusalEndsTheReloginAndItsStreamsCanStillBeStopped)
{
    ReconnectAutomatically();
    Login({});
    const SdkHandle play = Play(0, kPlayMainStream, m_frames);
    m_sim->Change([](sim::Options& options) { options.refuseLogin = 9; });
    m_sim->CutLinks();
    // One login at the start and one after the cut. The refusal must leave no further attempt
    // pending, or the library would go on asking.
    ASSERT_TRUE(
        HurryUntil([&] { return m_sim->Count(0x0A) == 2 && Device().Info().Number(kItemReloginPending) == 0; }));
    EXPECT_TRUE(WaitFor([&] { return !Device().IsOnline(); }));
    EXPECT_EQ(m_reconnects, 0);
    EXPECT_TRUE(SDK_StopRealPlay(play));
    EXPECT_FALSE(Device().FindChannel({DvrChannelType::Media}));
}

TEST_F(DeviceLive, AReloginPassesASubLinkThatCannotConnect)
{
    ReconnectAutomatically();
    Login({});
    {
        // The listener lives just long enough for the sub-link to be added. After this block its
        // port refuses connections, so the relogin cannot restore that sub-link.
        const test::Listener shortLived;
        ASSERT_EQ(Device().Links().AddSubLinks("127.0.0.1", shortLived.Port(), SubLinkKind::Media, 1), kLoginNoError);
    }
    // An open would replace the sub-link, so the stream that keeps it from idling is put in by hand.
    ASSERT_TRUE(const_cast<CChannelRegistry&>(Device().Channels())
                    .Add(KXMake<CDvrChannel>(Device(), DvrChannelType::Media, DvrOpenParam())));
    m_sim->CutLinks();
    EXPECT_TRUE(HurryUntil([&] { return m_reconnects == 1; }));
}

TEST_F(DeviceLive, KeepAlivesHoldTheLinkAndSixtySecondsOfSilenceLoseIt)
{
    Login({});
    // Discards what the login has received, so the loop sees only bytes that arrive after its own
    // ticks.
    Device().TakeReceivedBytes();
    // Four rounds make 100 s, well over the limit of silence, and the link survives because the
    // device answers in each round.
    for (int i = 0; i < 4; ++i) {
        TickAfter(25'000);
        ASSERT_TRUE(WaitFor([&] { return Device().TakeReceivedBytes() > 0; }));
    }
    m_sim->Stall(true);
    TickAfter(45'000);
    EXPECT_TRUE(Device().IsOnline());
    // With the 45 s before, the silence now lasts 60.001 s.
    TickAfter(15'001);
    EXPECT_TRUE(WaitFor([&] { return m_disconnects == 1; }));
}

TEST_F(DeviceLive, OnlyIdleSubLinksAreClosedAfterThirtySeconds)
{
    Login({});
    Play(0, kPlayMainStream, m_frames);
    ASSERT_TRUE(Device().OpenChannel(DvrChannelType::Snapshot, {.channel = 1}));
    ASSERT_EQ(Device().Links().OpenSubLink(2), kSubLinkReady);
    ASSERT_EQ(Device().Links().OpenServiceSubLink(DvrChannelType::Talk), kSubLinkReady);
    // Four sub-links are bound: one for the playing stream, one for the snapshot, one with no
    // stream on it and one for talk. With the main link, that makes five connections.
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xF1) == 4; }));
    TickAfter(15'000);
    EXPECT_TRUE(Stays([&] { return m_sim->OpenConnections() == 5; }));
    TickAfter(15'001);
    // After 30.001 s only the main link and the sub-link of the playing stream are left. An open
    // snapshot channel does not save its sub-link, and goes with it.
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 2; }));
    EXPECT_FALSE(Device().FindChannel({DvrChannelType::Snapshot, 1}));
}

TEST_F(DeviceLive, OpeningClosingAndLoggingOutUnderTrafficIsSafe)
{
    const auto clip = SimClip(kCodecH264);
    for (int round = 0; round < 3; ++round) {
        Login(sim::Options{.livePace = sim::Pace::FullSpeed, .keepsLog = false}.Serve(4, clip, clip));
        std::atomic<int> framesSeen = 0, opened = 0;
        std::vector<os::Thread> users(4);
        for (int i = 0; i < 4; ++i) {
            users[i].Start([&, i] {
                // The loop ends when the logout below makes this call fail. The threads share two
                // channels with two streams each: thread 3 takes the second stream of channel 1.
                while (SDK_MakeKeyFrame(m_handle, i / 2, i % 2)) {
                    const SdkHandle play = SDK_RealPlayByType(m_handle, i / 2, kPlayMainStream + i % 2, kLinkTcp);
                    SDK_SetRealDataCallBack(
                        play,
                        [](SdkHandle, int, const uint8_t*, int, void* count) {
                            ++*static_cast<std::atomic<int>*>(count);
                        },
                        &framesSeen);
                    // Pauses of 10 to 40 ms let the threads drift apart, so opens and stops meet
                    // in changing order.
                    os::Sleep(10 * (i + 1));
                    // Only successful stops count, so the wait below knows that streams were
                    // really opened and closed.
                    opened += SDK_StopRealPlay(play);
                }
            });
        }
        EXPECT_TRUE(WaitFor([&] { return opened > 20 && framesSeen > 20; }));
        EXPECT_TRUE(SDK_Logout(m_handle));
        // The threads use the counters of this round, so they must be gone before the round ends.
        users.clear();
        EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 0; }));
    }
}

} // namespace
} // namespace GX_LIB
