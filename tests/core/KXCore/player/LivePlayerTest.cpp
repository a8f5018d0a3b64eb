#include "KXCore/player/MRVPlayer.h"
#include "KXCore/player/MRVRecorder.h"
#include "KXCore/source/MRVStream.h"
#include "KXMedia/KXMsg.h"
#include "KXMedia/KXVideoCodec.h"
#include "core/KXCore/Fakes.h"
#include "kxbase/KXSettings.h"
#include "kxbase/KXString.h"
#include "os/File.h"
#include "support/Clip.h"
#include "support/Crowd.h"
#include "support/Folders.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace test;
using Calls = std::vector<std::string>;

namespace {

constexpr char kUrl[] = "cam://user:secret@host/mode=real&idc=1&ids=2";

// State, error, record kind and record status.
Numbers StateOf(const IMRVPlayer& player)
{
    Numbers state(4);
    player.GetState(state[0], state[1], state[2], state[3]);
    return state;
}

class LivePlayer : public testing::Test {
protected:
    Camera& Play(const char* url = kUrl)
    {
        m_events.Listen(m_player.StreamSignal());
        m_events.Listen(m_player.DrawSignal());
        EXPECT_EQ(m_player.OpenUrl(url), kOk);
        EXPECT_EQ(m_player.Play(), kOk);
        return m_stage.GetCamera(0);
    }
    Show& TheShow() const { return m_stage.GetShow(0); }
    bool Shows(const Numbers& numbers) const
    {
        const bool isShown = WaitFor([&] { return TheShow().Shown().size() >= numbers.size(); });
        EXPECT_EQ(TheShow().Shown(), numbers);
        return isShown;
    }
    std::string LocalUrl(const std::string& keys, const std::string& folder) const
    {
        return "filew://local/" + keys + "&pathname=" + LocalPath(m_folder.Path(folder));
    }

    Stage m_stage;
    TempFolder m_folder;
    const Packets m_packets = NumberedPackets();
    EventLog m_events;
    IMRVPlayer m_player{Window(1)};
};

} // namespace

TEST_F(LivePlayer, ShowsEveryFrameInOrderAndTellsHowTheSourceIs)
{
    EXPECT_EQ(m_player.Play(), kWrongState);
    EXPECT_EQ(m_player.OpenUrl("nonsense"), kBadArgument);
    EXPECT_EQ(m_player.OpenUrl(kUrl, 1), kNotSupported);
    EXPECT_EQ(m_player.OpenFile("filer://local/"), kNotSupported);
    Camera& camera = Play();
    EXPECT_EQ(camera.Count("Keys " + KX_GetDefaultKey() + "," + KX_GetDefaultKey() + ","), 1);
    EXPECT_EQ(m_player.SetSpeed(2), kNotSupported);

    CKXMsg good(kOk), bad(kTimeout);
    const struct {
        KXEvent code;
        void* data;
        int status, error;
    } steps[] = {
        {KXEvent::PacketReceived, m_packets[1].Get(), kViewConnecting, kOk},
        {KXEvent::DeviceLogin, &good, kViewConnecting, kOk},
        {KXEvent::SourceFailed, nullptr, kViewConnecting, kOk},
        {KXEvent::DeviceLogin, &bad, kViewFailed, kTimeout},
        {KXEvent::SourceStarted, &good, kViewStarted, kOk},
        {KXEvent::PacketReceived, m_packets[1].Get(), kViewPlaying, kOk},
        {KXEvent::DeviceDisconnected, &bad, kViewFailed, kTimeout},
        {KXEvent::DeviceReconnected, nullptr, kViewStarted, kOk},
    };
    for (const auto& step : steps) {
        camera.Emit(step.code, step.data);
        EXPECT_EQ(StateOf(m_player), (Numbers{step.status, step.error, 0, 0})) << int(step.code);
    }
    EXPECT_EQ(m_events.Count(KXEvent::SourceFailed), 0u);

    camera.Send(m_packets, 0, 29);
    ASSERT_TRUE(Shows(Span(0, 29)));
    uint64_t rate = 0;
    m_player.GetBitRate(rate);
    EXPECT_GT(rate, 0u);

    m_player.Stop();
    EXPECT_EQ(StateOf(m_player)[0], kViewStopped);
    EXPECT_EQ(camera.Count("Gone"), 1);
    m_player.Close();
    EXPECT_EQ(StateOf(m_player)[0], kViewIdle);
}

TEST_F(LivePlayer, TellsThePageWhileItsWindowCannotDraw)
{
    const auto cannotDraw = [&] {
        uint32_t status = 0;
        m_player.GetStatus(status);
        return (status & KX_Bit(kPlayerCannotDraw)) != 0;
    };
    Play();
    EXPECT_FALSE(cannotDraw());
    TheShow().drawable = false;
    EXPECT_TRUE(cannotDraw());
    // Stopped, it has no window in the show.
    m_player.Stop();
    EXPECT_FALSE(cannotDraw());
}

TEST_F(LivePlayer, ASourceThatDoesNotOpenShowsAsFailed)
{
    Play("cam://refused/");
    EXPECT_EQ(StateOf(m_player), (Numbers{kViewFailed, kConnectFailed, 0, 0}));
}

TEST_F(LivePlayer, ViewsOfOneUrlShareTheStreamAndAHiddenOneLeavesNothingBehind)
{
    Camera& camera = Play();
    {
        IMRVPlayer other(Window(2));
        EXPECT_EQ(other.SetExtraWindow(Window(3)), kWrongState);
        other.OpenUrl(kUrl);
        other.Play();
        EXPECT_EQ(TheShow().Windows(), (std::vector{Window(1), Window(2), Window(3)}));
        other.EnableVideoOutput(false);
    }
    EXPECT_EQ(TheShow().Windows(), std::vector{Window(1)});
    EXPECT_EQ(m_stage.CameraCount(), 1u);
    EXPECT_EQ(m_stage.ShowCount(), 1u);
    camera.Send(m_packets, 0, 2);
    ASSERT_TRUE(Shows({0, 1, 2}));
}

TEST_F(LivePlayer, ViewsShareAStreamOnlyWithEqualKeysAndOneWhoseKeysChangeTakesTheStreamOfItsNewKeys)
{
    Camera& camera = Play();
    const std::string fallback = KX_GetDefaultKey();
    const Calls ownCalls{"Keys " + fallback + "," + fallback + ",", std::string("Open ") + kUrl};
    {
        // An empty key stands for the default one.
        IMRVPlayer alike(Window(2));
        alike.SetCredentials("", "", "");
        alike.OpenUrl(kUrl);
        alike.Play();
        EXPECT_EQ(m_stage.CameraCount(), 1u);

        IMRVPlayer other(Window(3));
        other.SetCredentials("first", "second", "");
        other.OpenUrl(kUrl);
        other.Play();
        ASSERT_EQ(m_stage.CameraCount(), 2u);
        EXPECT_EQ(m_stage.GetCamera(1).Calls(), (Calls{"Keys first,second,", std::string("Open ") + kUrl}));

        // It plays on from a stream of its own, and takes its sound with it.
        alike.EnableAudio(true);
        alike.SetCredentials("third", "fourth", "media");
        ASSERT_EQ(m_stage.CameraCount(), 3u);
        EXPECT_EQ(m_stage.GetCamera(2).Calls(), (Calls{"Keys third,fourth,media", std::string("Open ") + kUrl}));
        EXPECT_EQ(StateOf(alike)[0], kViewConnecting);
        uint32_t flags = 0;
        alike.GetStatus(flags);
        EXPECT_EQ(flags & (KX_Bit(kPlayerPlaying) | KX_Bit(kPlayerSound)),
                  KX_Bit(kPlayerPlaying) | KX_Bit(kPlayerSound));
        other.SetCredentials("first", "second", nullptr);
        EXPECT_EQ(m_stage.CameraCount(), 3u);
    }
    EXPECT_EQ(camera.Calls(), ownCalls);
    EXPECT_EQ(m_stage.GetCamera(1).Count("Gone"), 1);
    EXPECT_EQ(m_stage.GetCamera(2).Count("Gone"), 1);
    camera.Send(m_packets, 0, 2);
    ASSERT_TRUE(Shows({0, 1, 2}));
}

TEST_F(LivePlayer, RelaysDecodedFramesToTwoSubscribersButNotToOne)
{
    EventLog first, second;
    first.Listen(m_player.PacketSignal());
    Play().Send(m_packets, 0, 2);
    ASSERT_TRUE(Shows({0, 1, 2}));
    m_player.Close();
    EXPECT_EQ(first.Count(KXEvent::FrameDecoded), 0u);

    // They keep the decoder at work even for a view that shows nothing.
    second.Listen(m_player.PacketSignal());
    m_player.OpenUrl(kUrl);
    m_player.EnableVideoOutput(false);
    m_player.Play();
    m_stage.GetCamera(1).Send(m_packets, 0, 2);
    EXPECT_TRUE(WaitFor([&] { return second.Count(KXEvent::FrameDecoded) == 3; }));
    m_player.Close();
    EXPECT_EQ(first.Count(KXEvent::FrameDecoded), 3u);
}

TEST_F(LivePlayer, DecodesOnlyWhileItsOutputIsOn)
{
    m_player.OpenUrl(kUrl);
    m_player.EnableVideoOutput(false);
    Camera& camera = Play();
    camera.Send(m_packets, 0, 1);
    EXPECT_TRUE(TheShow().IsEmpty());
    m_player.EnableVideoOutput(true);
    ASSERT_TRUE(Shows({0, 1}));

    m_player.EnableVideoOutput(false);
    camera.Send(m_packets, 2, 3);
    EXPECT_TRUE(Stays([&] { return TheShow().Shown().size() == 2; }));
    m_player.EnableVideoOutput(true);
    ASSERT_TRUE(Shows({0, 1, 2, 3}));
}

TEST_F(LivePlayer, JoinsARunningSourceAtItsLastKeyFrame)
{
    EventLog download;
    KXPtr<IMRVStream> source;
    IMRVStream_GetOrCreate(source, CKXUrl(kUrl), {});
    download.Listen(*source);
    m_stage.GetCamera(0).Send(m_packets, 0, 25);

    Play().Send(m_packets[26]);
    ASSERT_TRUE(Shows({25, 26}));
    EXPECT_EQ(StateOf(m_player)[0], kViewPlaying);
    m_player.Close();
}

TEST_F(LivePlayer, ChangesItsQueueAtTheNextKeyFrame)
{
    Camera& camera = Play();
    EXPECT_EQ(m_player.SetQueueKind(1), kFailed);
    EXPECT_EQ(m_player.SetQueueKind(4), kFailed);
    camera.Send(m_packets[0]);
    EXPECT_EQ(m_player.SetQueueKind(2), kOk);
    EXPECT_EQ(m_player.GetQueueKind(), 2);
    camera.Send(m_packets[1]);
    ASSERT_TRUE(Shows({0, 1}));

    camera.Send(m_packets, 25, 44);
    EXPECT_TRUE(Stays([&] { return TheShow().Shown().size() == 2; }));
    camera.Send(m_packets[45]);
    ASSERT_TRUE(Shows(Span(0, 1) + Span(25, 44)));
}

TEST_F(LivePlayer, TurnsEachDrawingIntoTheEventsOfItsKinds)
{
    m_player.SetDrawKindMask(KX_Bit(0));
    Play();
    m_player.SetOverlayWindow(Window(1), Window(9));
    m_player.SetExtraWindow(Window(2));
    const KXRect zoom{1, 2, 3, 4};
    m_player.SetZoomRect(&zoom);
    EXPECT_EQ(m_player.SetDrawCallback(14, true), kNotSupported);
    m_player.SetDrawCallback(11, true);
    TheShow().Draw(Window(1), {});
    TheShow().Draw(Window(2), {});

    m_player.SetDrawCallback(11, false);
    m_player.EnableVideoOutput(false);
    m_player.EnableVideoOutput(true);
    TheShow().Draw(Window(1), {});

    EXPECT_EQ(m_events.Count(KXEvent::Draw), 2u);
    EXPECT_EQ(m_events.Count(KXEvent::DrawSmartLine), 2u);
    EXPECT_EQ(m_events.Count(KXEvent::DrawCovers), 1u);
    EXPECT_EQ(m_events.Values(KXEvent::DrawZoomFrame), Numbers{3});
    EXPECT_EQ(TheShow().OverlayOf(Window(1)), Window(9));
}

TEST_F(LivePlayer, PlaysSoundOnlyWhileItIsOnAndDecodesWhatNeedsIt)
{
    Camera& camera = Play();
    const Packets plain = TonePackets(kCodecG711A);
    camera.Send(plain[0]);
    m_player.EnableAudio(true);
    camera.Send(plain[1]);
    m_player.EnableAudio(false);
    camera.Send(plain[2]);
    const std::string heard = Payloads({plain[1]});
    EXPECT_EQ(m_stage.Heard(), heard);

    m_player.EnableAudio(true);
    for (const KXPtr<CPacket>& packet : TonePackets(kCodecG726)) {
        const size_t before = m_stage.Heard().size();
        camera.Send(packet);
        ASSERT_TRUE(WaitFor([&] { return m_stage.Heard().size() > before; }));
    }
    EXPECT_NEAR(Pitch(m_stage.Heard().substr(heard.size())), 1000, 20);
}

TEST_F(LivePlayer, RecordsFromAKeyFrameWithACoverAndTakesSnapshots)
{
    Camera& camera = Play();
    const std::string snapshotUrl = LocalUrl("type=pic&format=jpg", "snap") + "&filename=a.jpg";
    EXPECT_NE(m_player.Snapshot(nullptr, snapshotUrl.c_str(), nullptr, kCodecJpeg), kOk);
    EXPECT_NE(m_player.StartRecord("filew://local/type=rec&format=kvr&", nullptr, nullptr), kOk);
    EXPECT_EQ(StateOf(m_player)[2], 0);

    CKXString path;
    const std::string coverUrl = LocalUrl("type=pic&format=BMP", "covers");
    ASSERT_EQ(m_player.StartRecord(LocalUrl("type=rec&format=kvr", "rec").c_str(), &path, coverUrl.c_str()), kOk);
    EXPECT_EQ(camera.Count("KeyFrame"), 1);
    EXPECT_EQ(StateOf(m_player)[2], 1);
    camera.Send(m_packets, 23, 30);
    ASSERT_TRUE(Shows(Span(25, 30)));
    EXPECT_EQ(m_player.Snapshot(nullptr, snapshotUrl.c_str(), nullptr, kCodecJpeg), kOk);
    m_player.Close();
    EXPECT_EQ(StateOf(m_player), (Numbers{0, 0, 0, 0}));

    const std::string name = os::FileNameOf(path.View());
    const std::string stem = name.substr(0, name.size() - 3);
    EXPECT_TRUE(name.starts_with("host_01_02_")) << name;
    ASSERT_EQ(m_folder.Files(),
              (std::vector<std::string>{"covers/host/" + stem + "BMP", "rec/host/" + name, "snap/a.jpg"}));
    std::vector<uint8_t> frames;
    for (const int number : Span(25, 30))
        frames.insert(frames.end(), m_packets[number]->Frame().begin(), m_packets[number]->Frame().end());
    EXPECT_EQ(ReadBytes(m_folder.Path("rec/host/" + name)), frames);
    EXPECT_EQ(Probe(m_folder.Path(m_folder.Files()[0]), "stream=codec_name,width,height"), "bmp,64,48");
    EXPECT_EQ(Probe(m_folder.Path("snap/a.jpg"), "stream=codec_name,width,height"), "mjpeg,64,48");
}

TEST_F(LivePlayer, ARecordingGoesOnOverASplitAndEndsAtAFullDisk)
{
    Camera& camera = Play();
    ASSERT_EQ(m_player.StartRecord(LocalUrl("type=rec&format=kvr&time=1", "rec").c_str(), nullptr, nullptr), kOk);
    camera.Send(m_packets, 0, 60);
    EXPECT_GE(m_folder.Files().size(), 2u);
    EXPECT_EQ(StateOf(m_player), (Numbers{kViewConnecting, kOk, 1, kOk}));

    os::OverrideFreeSpace(1);
    camera.Send(m_packets, 61, 149);
    os::OverrideFreeSpace(std::nullopt);
    EXPECT_EQ(StateOf(m_player), (Numbers{kViewConnecting, kOk, 1, kDiskFull}));
    EXPECT_EQ(m_events.Values(KXEvent::RecordFileClosed).back(), kDiskFull);
    EXPECT_TRUE(WaitFor([&] { return !TheShow().Shown().empty() && TheShow().Shown().back() >= 125; }));
}

// The recorder tells its owner of a finished part once its lock is released: a thread that is inside an emission of
// the owner's meanwhile may ask the recorder.
TEST(Recorder, TellsOfAPartOnlyOnceItsLockIsReleased)
{
    const Watchdog watchdog;
    const Stage stage;
    const TempFolder folder;
    IKXSignal ownerEvents;
    struct Owner {
        static int OnWriterEvent(void* user, void* sender, KXEvent code, void* data, intptr_t param)
        {
            return static_cast<IKXSignal*>(user)->Emit(sender, code, data, param);
        }
    };
    MRVRecorder recorder(&ownerEvents, &Owner::OnWriterEvent);
    const std::string url = "filew://local/type=rec&format=kvr&pathname=" + LocalPath(folder.Path());
    ASSERT_EQ(recorder.Start(url.c_str(), {.path = folder.Path("a.kvr"), .splitSeconds = 1}, nullptr), kOk);
    EventLog events;
    events.Listen(ownerEvents);

    const Packets packets = NumberedPackets(60);
    std::thread writing;
    struct Asker {
        void OnEvent(void*, KXEvent code, void*, intptr_t)
        {
            if (code == KXEvent::SourceStarted)
                act();
        }
        std::function<void()> act;
    } asker;
    asker.act = [&] {
        writing = std::thread([&] {
            for (const KXPtr<CPacket>& packet : packets)
                EXPECT_EQ(recorder.Write(*packet), kOk);
        });
        // Unless the writing thread waits, with the recorder's lock, for this emission to end.
        EXPECT_TRUE(WaitFor([&] { return folder.Files().size() >= 2; }, 3s));
        EXPECT_TRUE(recorder.IsRecording());
    };
    ownerEvents.Connect(&asker, KXCallback<&Asker::OnEvent>);
    ownerEvents.Emit(nullptr, KXEvent::SourceStarted);
    writing.join();
    ownerEvents.Disconnect(&asker, KXCallback<&Asker::OnEvent>);
    EXPECT_TRUE(recorder.Stop());
    EXPECT_EQ(events.Values(KXEvent::RecordFileClosed), Numbers(folder.Files().size(), kOk));
}

TEST_F(LivePlayer, SurvivesOpeningSoundRecordingAndClosingUnderTraffic)
{
    const Packets sound = TonePackets(kCodecAac);
    std::atomic<bool> done = false;
    std::thread traffic([&] {
        for (size_t i = 0; !done; ++i) {
            if (const size_t count = m_stage.CameraCount()) {
                m_stage.GetCamera(count - 1).Send(m_packets[i % 5]);
                m_stage.GetCamera(count - 1).Send(sound[i % sound.size()]);
            }
            std::this_thread::sleep_for(200us);
        }
    });

    const std::string url = LocalUrl("type=rec&format=kvr", "rec") + "&filename=a.kvr";
    const std::string coverUrl = LocalUrl("type=pic&format=jpg", "covers");
    for (size_t round = 0; round < 40; ++round) {
        m_player.OpenUrl(kUrl);
        m_player.Play();
        m_player.EnableAudio(true);
        EXPECT_EQ(m_player.StartRecord(url.c_str(), nullptr, coverUrl.c_str()), kOk);
        m_player.SetQueueKind(0);
        if (round % 4 != 0) {
            EXPECT_TRUE(WaitFor([&] { return !m_stage.GetShow(round).Shown().empty(); }));
        }
        KXPtr<CPacket> picture;
        m_player.Snapshot(&picture, nullptr, nullptr, kSnapshotRgb);
        if (round % 2 == 0) {
            m_player.EnableAudio(false);
            m_player.StopRecord();
        }
        m_player.Close();
    }
    done = true;
    traffic.join();
}

// A view that in its first call stops or closes its player, or has another view join, and leaves.
struct StoppingView {
    enum class Act { Stop, Close, Join, Count };

    void Join() { player->StreamSignal().Connect(this, KXCallback<&StoppingView::OnEvent>); }
    void Leave() { player->StreamSignal().Disconnect(this, KXCallback<&StoppingView::OnEvent>); }

    void OnEvent(void*, KXEvent, void*, intptr_t)
    {
        if (calls++ != 0)
            return;
        Leave();
        if (act == Act::Stop)
            player->Stop();
        else if (act == Act::Close)
            player->Close();
        else if (joiner)
            joiner->Join();
    }

    IMRVPlayer* player = nullptr;
    Act act = Act::Stop;
    StoppingView* joiner = nullptr;
    std::atomic<int> calls = 0;
};

TEST(LivePlayerCrowd, AViewMayStopOrCloseItsPlayerInItsCallbackWhileOtherViewsComeAndGo)
{
    constexpr int kRounds = 150;
    constexpr int kEmitsAfterTheAct = 20;
    const Stage stage;
    const Watchdog watchdog;
    for (int round = 0; round < kRounds; ++round) {
        IMRVPlayer first(Window(1)), second(Window(2)), third(Window(3));
        StoppingView joiner{.player = &first};
        StoppingView view{
            .player = &first, .act = StoppingView::Act(round % int(StoppingView::Act::Count)), .joiner = &joiner};
        for (IMRVPlayer* player : {&first, &second}) {
            player->OpenUrl(kUrl);
            player->Play();
        }
        view.Join();
        Camera& camera = stage.GetCamera(stage.CameraCount() - 1);

        Together({[&] {
                      for (int emits = 0; view.calls == 0 || emits<kEmitsAfterTheAct; emits += view.calls> 0)
                          camera.Emit(KXEvent::DeviceReconnected);
                  },
                  [&] {
                      second.Stop();
                      second.Play();
                      second.Close();
                  },
                  [&] {
                      third.OpenUrl(kUrl);
                      third.Play();
                      third.Stop();
                  }});
        joiner.Leave();
        first.Close();
        ASSERT_EQ(view.calls, 1) << "round " << round;
        ASSERT_LE(joiner.calls, 1) << "round " << round;
    }
    EXPECT_EQ(stage.MostOpenStreams(), 1);
}
