// The engine's players on real RTSP sessions.
#include "KXAudio/AudioPlay.h"
#include "KXCodec/CodecModule.h"
#include "KXMedia/KXFileDesc.h"
#include "KXRecord/RecordModule.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXString.h"
#include "support/AacCamera.h"
#include "support/Clip.h"
#include "support/CountingView.h"
#include "support/Crowd.h"
#include "support/Engine.h"
#include "support/FieldClip.h"
#include "support/Folders.h"
#include "support/Packets.h"
#include "support/RtspServer.h"
#include "support/SoundDevices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <thread>

namespace {

using test::RtspServer;

test::Loudspeaker g_loudspeaker;

// The sound module, with a loudspeaker that the tests hear.
int LoudspeakerModule(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = [](const char* name, const char*) -> KXPtr<IKXInterface> {
                                if (!name || !KX_EqualNoCase(name, IKXAudioPlay::kName))
                                    return nullptr;
                                return KXMake<IAudioPlay>(g_loudspeaker.Opener());
                            }});
}

class RtspPlayer : public testing::Test {
protected:
    CKXFileDesc& AddFile(const std::string& url)
    {
        m_files.Add(std::make_unique<CKXFileDesc>());
        m_files.GetTail()->m_uri = url;
        return *m_files.GetTail();
    }

    // Records `pictures` pictures of a live `url` into `folder`, then makes that recording the one file to play.
    const CKXFileDesc& Record(const std::string& url, const test::TempFolder& folder, int pictures)
    {
        test::CountingView live;
        live.player.OpenUrl(url.c_str());
        const std::string record = "filew://local/type=rec&format=kvr&pathname=" + test::LocalPath(folder.Path());
        EXPECT_EQ(live.player.StartRecord(record.c_str(), nullptr, nullptr), kOk);
        live.player.Play();
        EXPECT_TRUE(live.Decodes(pictures));
        live.player.Close();

        m_files.RemoveAll();
        const CKXFileDesc& file =
            AddFile("filer://local/type=rec&format=kvr&filename=" + test::LocalPath(folder.Path(folder.Files().at(0))));
        KX_DescribeLocalFiles(m_files);
        return file;
    }

    const test::Engine m_engine{{{"KXCodec", KXCodec_GetModuleOps},
                                 {"KXAudio", LoudspeakerModule},
                                 {"KXRtsp", KXRtsp_GetModuleOps},
                                 {"KXRecord", KXRecord_GetModuleOps}}};
    CKXFileDescList m_files;
};

TEST_F(RtspPlayer, TwoViewsOfOneUrlMakeOneSessionAndTheLastToCloseEndsIt)
{
    const RtspServer server(RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    test::CountingView first, second;
    first.Watch(server.Url("/cam"));
    ASSERT_TRUE(first.Decodes(1));
    second.Watch(server.Url("/cam"));
    first.player.Close();

    ASSERT_TRUE(second.Decodes(15));
    EXPECT_EQ(second.State(), kViewPlaying);
    EXPECT_EQ(std::pair(server.SessionsOpened(), server.SessionsClosed()), std::pair(1, 0));
    second.player.Close();
    EXPECT_TRUE(test::WaitFor([&] { return server.SessionsClosed() == 1; }));
}

// A camera limits its sessions, and the views of its URL share one whenever they come and go: the next starts only
// once the camera has answered the TEARDOWN of the last, also of one that it named only after its views had left.
// Half the stays end before the first picture, some before the camera has answered SETUP. Over UDP a session outlives
// its connection.
class RtspCrowd : public RtspPlayer, public testing::WithParamInterface<const char*> {};

TEST_P(RtspCrowd, ViewsThatComeAndGoAtRandomNeverHaveTwoSessionsOfTheCamera)
{
    constexpr int kViews = 6;
    constexpr int kLongestStayMs = 100;
    // Longer than the test waits, so that a session left behind cannot end by itself.
    const RtspServer server("timeout=600" + RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    const std::chrono::milliseconds time = test::CrowdTime(std::chrono::seconds(3));
    const auto end = std::chrono::steady_clock::now() + time;
    std::atomic<int> stays = 0;
    std::vector<std::function<void()>> views;
    for (int view = 0; view < kViews; ++view) {
        views.push_back([&, view] {
            std::minstd_rand random{unsigned(view)};
            test::CountingView mine;
            while (std::chrono::steady_clock::now() < end) {
                const int pictures = mine.Pictures();
                mine.Watch(server.Url("/cam", GetParam() + std::string("://")));
                if (random() % 2 == 0) {
                    EXPECT_TRUE(test::WaitFor([&] { return mine.Pictures() > pictures; }));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % kLongestStayMs));
                mine.player.Close();
                ++stays;
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % (kLongestStayMs * kViews)));
            }
        });
    }
    const test::Watchdog watchdog(time + test::kPatience);
    test::Together(views);
    EXPECT_TRUE(test::WaitFor([&] { return server.SessionsClosed() == server.SessionsOpened(); }));
    std::printf("%d stays, %d sessions, at most %d at once\n", int(stays), server.SessionsOpened(),
                server.MostSessionsAtOnce());
    EXPECT_GT(server.SessionsOpened(), 1);
    EXPECT_EQ(server.MostSessionsAtOnce(), 1);
}

INSTANTIATE_TEST_SUITE_P(Schemes, RtspCrowd, testing::Values("rtsp", "rtspu"),
                         [](const auto& each) { return each.param; });

TEST_F(RtspPlayer, ARecordingOfJpegPicturesPlaysBack)
{
    const RtspServer server(RtspServer::Loop("/cam", test::TestClip(kCodecJpeg, 320, 240, 5)));
    const test::TempFolder folder;
    const CKXFileDesc& file = Record(server.Url("/cam"), folder, 15);
    test::CountingView playback;
    EXPECT_EQ(std::pair(file.m_width, file.m_height), std::pair(320, 240));
    playback.PlayToTheEnd(m_files);
    EXPECT_TRUE(playback.Decodes(15));
}

// Interlaced frames whose top field alone is IDR, as analogue recorders send them.
TEST_F(RtspPlayer, RecordsAndPlaysBackInterlacedFrames)
{
    const RtspServer server(RtspServer::Loop("/cam", test::FieldClip()) + "fields=1");
    const test::TempFolder folder;
    Record(server.Url("/cam"), folder, 25);
    test::CountingView playback;
    playback.PlayToTheEnd(m_files);
    EXPECT_TRUE(playback.Decodes(20));
}

TEST_F(RtspPlayer, PlaysAServersRecordingToItsEnd)
{
    for (const int codec : {kCodecH264, kCodecJpeg}) {
        const RtspServer server(RtspServer::Once("/tracks", test::TestClip(codec, 320, 240, 20)));
        m_files.RemoveAll();
        CKXFileDesc& file = AddFile(server.Url("/tracks"));
        file.m_start = file.m_end = test::ClipStart();
        file.m_end.AddMilliseconds(60'000);
        test::CountingView view;
        view.PlayToTheEnd(m_files);
        EXPECT_TRUE(view.Decodes(20)) << codec;
    }
}

// Seconds of sound, at 8000 Hz and 16 bits.
size_t SoundBytes(double seconds)
{
    return size_t(seconds * 16000);
}

// What the loudspeaker plays while `play` goes on.
std::string Hear(double seconds, const std::function<void()>& play)
{
    const size_t before = g_loudspeaker.Heard().size();
    play();
    EXPECT_TRUE(test::WaitFor([&] { return g_loudspeaker.Heard().size() >= before + SoundBytes(seconds); }));
    return g_loudspeaker.Heard().substr(before);
}

TEST_F(RtspPlayer, PlaysEveryAacFrameOfACameraThatSendsSeveralAPacketLiveAndRecorded)
{
    for (const auto& [rate, channels] :
         {std::pair{8000, 1}, {8000, 2}, {16000, 1}, {16000, 2}, {48000, 1}, {48000, 2}}) {
        const test::AacCamera camera(rate, channels);
        SCOPED_TRACE(camera.Name());
        const test::TempFolder folder;
        test::CountingView live, playback;
        const std::string heardLive = Hear(2, [&] {
            ASSERT_EQ(live.player.OpenUrl(camera.Url().c_str()), kOk);
            const std::string url = "filew://local/type=rec&format=kvr&pathname=" + test::LocalPath(folder.Path());
            ASSERT_EQ(live.player.StartRecord(url.c_str(), nullptr, nullptr), kOk);
            live.player.Play();
            live.player.EnableAudio(true);
        });
        EXPECT_TRUE(live.HasDecodedAllSound()) << live.Sounds() << " of " << live.SoundsReceived();
        live.player.Close();
        const test::Likeness fromLive = test::Worst(camera.Compare(heardLive, heardLive.size()));
        EXPECT_GT(fromLive.correlation, 0.999);
        EXPECT_GE(fromLive.snrDb, 40);

        m_files.RemoveAll();
        AddFile("filer://local/type=rec&format=kvr&filename=" + test::LocalPath(folder.Path(folder.Files().at(0))));
        KX_DescribeLocalFiles(m_files);
        const std::string heardPlayback = Hear(1.5, [&] { playback.PlayToTheEnd(m_files, true); });
        EXPECT_TRUE(playback.HasDecodedAllSound()) << playback.Sounds() << " of " << playback.SoundsReceived();
        const test::Likeness fromRecording = test::Worst(camera.Compare(heardPlayback, heardPlayback.size()));
        EXPECT_GT(fromRecording.correlation, 0.999);
        EXPECT_GE(fromRecording.snrDb, 40);
        std::printf("%s: live %d of %d decoded, %.1f dB; recorded %d of %d, %.1f dB\n", camera.Name().c_str(),
                    live.Sounds(), live.SoundsReceived(), fromLive.snrDb, playback.Sounds(), playback.SoundsReceived(),
                    fromRecording.snrDb);
    }
}

} // namespace
