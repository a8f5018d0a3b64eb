/*
 * Tests that views and readers of the same address and keys share one camera session, and that
 * packets queue, seek and end as they should. The stage stands in for the devices: each session a
 * source opens adds a camera to it, in order, and the camera logs the calls it gets. A test drives
 * events and packets in through that camera, then compares its log with what subscribers heard or
 * what the reader's queue gives back. The threaded tests run under a watchdog or a crowd helper
 * and check that sessions of one address never overlap and that each ends exactly once.
 */
#include "KXCore/player/MRVPlayer.h"
#include "KXCore/source/MRVFileReader.h"
#include "KXCore/source/MRVStreamReader.h"
#include "KXCore/source/ReplayUrl.h"
#include "KXMedia/KXFileDesc.h"
#include "core/KXCore/Fakes.h"
#include "kxbase/KXSettings.h"
#include "support/Crowd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

using namespace test;
using Calls = std::vector<std::string>;

namespace {

KXPtr<IMRVStream> Source(const char* url, const StreamKeys& keys = {})
{
    KXPtr<IMRVStream> source;
    IMRVStream_GetOrCreate(source, CKXUrl(url), keys);
    return source;
}

// Empties the queue, stopping at the first null packet, so a later call returns only what has been
// queued since.
Packets TakeAll(IMRVReader& reader)
{
    Packets packets;
    while (KXPtr<CPacket> packet = reader.GetPacket())
        packets.push_back(packet);
    return packets;
}

using Viewer = Actor<IMRVStream>;

// Holds a 14-second recording on the stage. The stage is declared before the reader, so the reader
// is destroyed first, while its cameras still exist.
class FileReader : public testing::Test {
protected:
    // Valid once per test, as it hands back camera 0. Start is expected to succeed even for an
    // address that refuses the connection; that failure shows later, through IsEnd and GetError.
    Camera& Start(const char* uri)
    {
        m_file.m_uri = uri;
        m_file.m_start = ClipTime(0);
        m_file.m_end = ClipTime(14'000);
        m_reader->OpenFile(&m_file);
        EXPECT_EQ(m_reader->Start(), kOk);
        return m_stage.GetCamera(0);
    }
    // Both ends are inclusive: Slice(25, 26) holds two packets.
    Packets Slice(int first, int last) const { return {m_packets.begin() + first, m_packets.begin() + last + 1}; }

    Stage m_stage;
    const Packets m_packets = NumberedPackets(400);
    CKXFileDesc m_file;
    KXPtr<IMRVFileReader> m_reader = KXMake<IMRVFileReader>();
};

} // namespace

TEST(SharedSource, IsOpenOncePerUrlAndKeysWhileItHasSubscribers)
{
    const Stage stage;
    EventLog first, second;
    const StreamKeys keys{"a", "", "c"};
    const KXPtr<IMRVStream> source = Source("cam://u:p@host/a", keys);
    EXPECT_EQ(Source("cam://u:p@host/a", keys), source);
    EXPECT_NE(Source("cam://u:q@host/a", keys), source);
    EXPECT_NE(Source("cam://u:p@host/A", keys), source);
    // The default key for an empty one, as on the link.
    EXPECT_EQ(Source("cam://u:p@host/a", {"a", KX_GetDefaultKey(), "c"}), source);
    // The last three sets join up to the same text "ac" as the source's own keys, so a lookup that
    // compared joined keys without their positions would wrongly share the source.
    for (const StreamKeys& other : {StreamKeys{}, StreamKeys{"a", "", ""}, StreamKeys{"a", "c", ""},
                                    StreamKeys{"ac", "", ""}, StreamKeys{"", "a", "c"}})
        EXPECT_NE(Source("cam://u:p@host/a", other), source);
    // Having the source does not open it; the session starts with the first subscriber.
    EXPECT_EQ(source->RequestKeyFrame(), kWrongState);

    first.Listen(*source);
    second.Listen(*source);
    // Those who share it rely on its keys.
    EXPECT_EQ(source->SetKeys("x", "y", "z"), kWrongState);
    // A null key counts as an empty one, so these are the keys already in use and the call is
    // accepted.
    EXPECT_EQ(source->SetKeys("a", nullptr, "c"), kOk);
    stage.GetCamera(0).Emit(KXEvent::DeviceReconnected);
    first.Leave(*source);
    stage.GetCamera(0).Emit(KXEvent::DeviceReconnected);
    second.Leave(*source);

    // The second subscriber adds no call of its own, and "Gone" follows only the last leave. The
    // first subscriber left between the two events, hence one against two below.
    EXPECT_EQ(stage.GetCamera(0).Calls(), (Calls{"Keys a,,c", "Open cam://u:p@host/a", "Gone"}));
    EXPECT_EQ(first.Count(KXEvent::DeviceReconnected), 1u);
    EXPECT_EQ(second.Count(KXEvent::DeviceReconnected), 2u);
    // The source outlives its session: a new subscriber makes the same object open a second
    // camera.
    first.Listen(*source);
    EXPECT_EQ(stage.CameraCount(), 2u);
}

TEST(SharedSource, ReportsAFailedOpenAndTriesAgainForTheNextSubscriber)
{
    const Stage stage;
    EventLog first, second;
    const KXPtr<IMRVStream> source = Source("cam://refused/");
    first.Listen(*source);
    EXPECT_EQ(source->Pause(), kWrongState);
    second.Listen(*source);
    // The first subscriber stays on after the failure, so it also hears the attempt made for the
    // second one.
    EXPECT_EQ(first.Values(KXEvent::SourceFailed), (Numbers{kConnectFailed, kConnectFailed}));
    EXPECT_EQ(stage.GetCamera(1).Count("Gone"), 1);
}

TEST(SharedSource, ACallbackMayLeaveJoinOrReleaseItWhileOtherViewsComeAndGo)
{
    constexpr int kRounds = 300;
    constexpr int kEmitsAfterTheAct = 20;
    const Stage stage;
    const Watchdog watchdog;
    for (int round = 0; round < kRounds; ++round) {
        Viewer joiner{.act = Viewer::Act::Leave};
        // The rounds cycle through the acts, so each is run many times within the 300 rounds.
        Viewer actor{
            .sender = Source("cam://host/a"), .act = Viewer::Act(round % int(Viewer::Act::Count)), .joiner = &joiner};
        Viewer other{.sender = actor.sender};
        actor.Join();
        other.Join();
        // Read after the joins: the newest camera is then this round's session.
        Camera& camera = stage.GetCamera(stage.CameraCount() - 1);

        Together({[&] {
                      // Emits are counted only once the actor has been called, however long that
                      // takes. The rest go on after its act, when a stale subscription would be
                      // called again.
                      for (int emits = 0; actor.calls == 0 || emits<kEmitsAfterTheAct; emits += actor.calls> 0)
                          camera.Emit(KXEvent::DeviceReconnected);
                  },
                  [&] {
                      other.Leave();
                      other.Join();
                      other.Leave();
                      other.sender.Reset();
                  },
                  [&] {
                      Viewer late{.sender = Source("cam://host/a")};
                      late.Join();
                      late.Leave();
                  }});
        // The joiner is subscribed only in some rounds, and may already have left in its own
        // callback.
        joiner.LeaveIfJoined();
        actor.sender.Reset();

        ASSERT_EQ(actor.calls, 1) << "round " << round;
        ASSERT_LE(joiner.calls, 1) << "round " << round;
    }
    for (size_t camera = 0; camera < stage.CameraCount(); ++camera)
        EXPECT_EQ(stage.GetCamera(camera).Count("Gone"), 1) << camera;
    EXPECT_EQ(stage.MostOpenStreams(), 1);
}

TEST(SharedSource, ViewsThatComeAndGoAtRandomNeverHaveTwoSessionsOfTheirUrl)
{
    constexpr int kViews = 8;
    const auto end = std::chrono::steady_clock::now() + CrowdTime(2s);
    const Stage stage;
    std::vector<std::function<void()>> views;
    for (int view = 0; view < kViews; ++view) {
        views.push_back([&, view] {
            std::minstd_rand random{unsigned(view)};
            IMRVPlayer player(Window(uintptr_t(view + 1)));
            while (std::chrono::steady_clock::now() < end) {
                player.OpenUrl("cam://slow/a");
                player.Play();
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
                if (random() % 2 == 0)
                    player.Stop();
                else
                    player.Close();
                // The idle time reaches 16 ms against at most 2 ms of viewing. On average that is
                // about 1 ms in 9 for each of 8 views, so the source often loses its last viewer
                // and has to reopen while another view arrives.
                std::this_thread::sleep_for(std::chrono::microseconds(random() % (2000 * kViews)));
            }
        });
    }
    const Watchdog watchdog(CrowdTime(2s) + kPatience);
    Together(views);
    std::printf("%zu sessions, at most %d at once\n", stage.CameraCount(), stage.MostOpenStreams());
    EXPECT_EQ(stage.MostOpenStreams(), 1);
    // More sessions than views proves that the source really was closed and reopened during the
    // run.
    EXPECT_GT(stage.CameraCount(), size_t(kViews));
    for (size_t camera = 0; camera < stage.CameraCount(); ++camera)
        EXPECT_EQ(stage.GetCamera(camera).Count("Gone"), 1) << camera;
}

// The source's thread relays its events, and a subscriber may release the reader in one of them.
TEST(StreamReader, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const Stage stage;
    Camera* camera = nullptr;
    Crowd<IMRVStreamReader>{.rounds = 150,
                            .make =
                                [](int) {
                                    KXPtr<IMRVStreamReader> reader = KXMake<IMRVStreamReader>();
                                    reader->SetUrl("cam://host/a");
                                    return reader;
                                },
                            .start =
                                [&](IMRVStreamReader& reader, int) {
                                    reader.Start();
                                    // Taken after Start, which opens the session. The other steps
                                    // of the round use this pointer.
                                    camera = &stage.GetCamera(stage.CameraCount() - 1);
                                },
                            .drive =
                                [&](IMRVStreamReader*, const std::atomic<bool>& hasActed) {
                                    // Events go through the camera rather than the reader, which
                                    // the callback may have released by now.
                                    while (!hasActed)
                                        camera->Emit(KXEvent::DeviceReconnected);
                                },
                            .check = [&](int round) { ASSERT_EQ(camera->Count("Gone"), 1) << "round " << round; }}
        .Run();
}

TEST(StreamReader, QueuesFromTheFirstKeyFrameUntilItIsStopped)
{
    const Stage stage;
    const Packets packets = NumberedPackets(30);
    const KXPtr<IMRVStreamReader> reader = KXMake<IMRVStreamReader>();
    EXPECT_EQ(reader->Start(), kWrongState);
    EXPECT_EQ(reader->SetUrl("nonsense"), kBadArgument);
    EXPECT_EQ(reader->SetUrl("cam://host/"), kOk);
    // The rejected address above left the reader without one, so the next was accepted; once set,
    // it cannot be replaced.
    EXPECT_EQ(reader->SetUrl("cam://other/"), kWrongState);
    reader->Start();
    // Starting again must change nothing; a second subscription would queue each packet twice and
    // fail the comparison below.
    reader->Start();

    // Packets 23 and 24 come before key frame 25 and are dropped, which leaves 25 to 27.
    stage.GetCamera(0).Send(packets, 23, 27);
    EXPECT_EQ(TakeAll(*reader), Packets(packets.begin() + 25, packets.begin() + 28));
    // Still queued when the reader closes, so the null packet below shows that closing discards
    // the queue.
    stage.GetCamera(0).Send(packets[28]);
    reader->Close();
    EXPECT_FALSE(reader->GetPacket());
    EXPECT_EQ(stage.GetCamera(0).Count("Gone"), 1);
}

TEST(StreamReader, SharesASourceOnlyWithEqualKeysAndReadsOnFromThatOfItsNewKeys)
{
    const Stage stage;
    const Packets packets = NumberedPackets(30);
    const KXPtr<IMRVStream> view = Source("cam://host/", {"a", "b", ""});
    EventLog viewer;
    viewer.Listen(*view);
    const KXPtr<IMRVStreamReader> reader = KXMake<IMRVStreamReader>();
    // The null third key matches the view's empty one, so the reader joins camera 0 instead of
    // opening another.
    reader->SetKeys("a", "b", nullptr);
    reader->SetUrl("cam://host/");
    reader->Start();
    EXPECT_EQ(stage.CameraCount(), 1u);

    EXPECT_EQ(reader->SetKeys("c", "d", nullptr), kOk);
    ASSERT_EQ(stage.CameraCount(), 2u);
    stage.GetCamera(1).Send(packets, 0, 2);
    // The old session is still open for the view, but the reader has left it, so packets 3 and 4
    // must not reach its queue.
    stage.GetCamera(0).Send(packets, 3, 4);
    EXPECT_EQ(TakeAll(*reader), Packets(packets.begin(), packets.begin() + 3));
    EXPECT_EQ(stage.GetCamera(0).Calls(), (Calls{"Keys a,b,", "Open cam://host/"}));
    EXPECT_EQ(stage.GetCamera(1).Count("Keys c,d,"), 1);
    reader->Close();
    EXPECT_EQ(stage.GetCamera(1).Count("Gone"), 1);
    EXPECT_EQ(stage.GetCamera(0).Count("Gone"), 0);
    viewer.Leave(*view);
}

TEST_F(FileReader, HoldsADeviceBackAbove300FramesAndLetsItGoBelow150)
{
    Camera& device = Start("cam://host/file");
    // Exactly 300 packets are queued, which is not yet above the limit.
    device.Send(m_packets, 0, 299);
    m_reader->Throttle();
    EXPECT_EQ(device.Count("Pause"), 0);
    device.Send(m_packets[300]);
    // The first pass throttles at 301 and pauses the device, once for the whole loop. The last
    // pass throttles at 150, still too many to resume, and then takes a packet, so 149 are left
    // for the call after the loop.
    for (int left = 301; left >= 150; --left) {
        m_reader->Throttle();
        m_reader->GetPacket();
    }
    EXPECT_EQ(device.Count("Pause"), 1);
    EXPECT_EQ(device.Count("Resume"), 0);
    m_reader->Throttle();
    EXPECT_EQ(device.Count("Resume"), 1);
}

TEST_F(FileReader, ASeekRestartsAtAKeyFrameEvenAfterTheEnd)
{
    Camera& device = Start("cam://host/file");
    device.Send(m_packets, 0, 60);
    EXPECT_EQ(m_reader->SeekTime(ClipTime(15'000), true), kNotFound);
    // The target lies within the packets already queued, so the device is not asked to seek.
    EXPECT_EQ(m_reader->SeekTime(ClipTime(2000), false), kOk);
    EXPECT_EQ(device.Count("Seek"), 0);

    device.Emit(KXEvent::EndOfFile);
    EXPECT_TRUE(m_reader->IsEnd());
    // The device has no more to send, but queued packets remain to be read.
    EXPECT_FALSE(m_reader->IsDrained());
    EXPECT_EQ(m_reader->SeekTime(ClipTime(1000), true), kOk);
    EXPECT_FALSE(m_reader->IsEnd());
    // The seek cleared both the end and the old queue. Packets 22 to 24 are skipped while the
    // reader waits for key frame 25.
    device.Send(m_packets, 22, 26);
    EXPECT_EQ(TakeAll(*m_reader), Slice(25, 26));
}

TEST_F(FileReader, ASourceThatDoesNotOpenEndsTheFile)
{
    Start("cam://refused/file");
    EXPECT_TRUE(m_reader->IsEnd());
    EXPECT_EQ(m_reader->GetError(), kConnectFailed);
    EXPECT_EQ(m_reader->SeekTime(ClipTime(0), false), kWrongState);
}

TEST_F(FileReader, AnRtspRecordingIsReopenedForASeekAndEndsAfterItsLength)
{
    const Camera& first = Start("rtsp://host/tracks/1");
    // The recording already starts at this time and nothing has been read, so no new session is
    // needed.
    m_reader->SeekTime(ClipTime(0), false);
    EXPECT_EQ(m_stage.CameraCount(), 1u);
    EXPECT_EQ(first.Count("Open rtsp://host/tracks/1?starttime=20240305T100000Z&endtime=20240305T100014Z"), 1);

    // The start time in the address has whole seconds: 12.5 s is rounded down to 10:00:12, while
    // the end stays at 10:00:14.
    EXPECT_EQ(m_reader->SeekTime(ClipTime(12'500), false), kOk);
    Camera& second = m_stage.GetCamera(1);
    EXPECT_EQ(first.Count("Gone"), 1);
    EXPECT_EQ(second.Count("Open rtsp://host/tracks/1?starttime=20240305T100012Z&endtime=20240305T100014Z"), 1);
    EXPECT_FALSE(m_reader->IsEnd());
    // No end-of-file event is sent here. The reader ends by itself once the two seconds left are
    // filled, at 25 packets a second by packets 0 to 49, and drops the other 50.
    second.Send(m_packets, 0, 99);
    EXPECT_TRUE(m_reader->IsEnd());
    EXPECT_EQ(TakeAll(*m_reader), Slice(0, 49));

    EventLog events;
    events.Listen(*m_reader);
    // After the recording has ended, a disconnect is expected and is not passed on to listeners.
    second.Emit(KXEvent::DeviceDisconnected);
    events.Leave(*m_reader);
    EXPECT_EQ(events.Count(KXEvent::DeviceDisconnected), 0u);
}

TEST(ReplayUrl, TakesTheFormThatTheUriHintsAt)
{
    const CKXTime start = ClipTime(0);
    // 61 seconds carry over into the minutes, giving 10:01:01 in the first form and a difference
    // of 61 in the second.
    const CKXTime end = ClipTime(61'000);
    EXPECT_EQ(KX_BuildReplayUrl("rtsp://h/playback", start, end),
              "rtsp://h/playback?starttime=2024_03_05_10_00_00&endtime=2024_03_05_10_01_01");
    // The times go in front of the "replay" part of the path, not after the address as a query.
    EXPECT_EQ(KX_BuildReplayUrl("rtsp://h/c1/replay/", start, end), "rtsp://h/c1/b" + std::to_string(start.ToTimeT()) +
                                                                        "/e" + std::to_string(start.ToTimeT() + 61) +
                                                                        "/replay/");
    // Without a hint in the address there is no form to choose, so the result is empty.
    EXPECT_EQ(KX_BuildReplayUrl("rtsp://h/live", start, end), std::nullopt);
}
