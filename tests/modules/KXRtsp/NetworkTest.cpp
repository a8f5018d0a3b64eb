// Live views over a link that loses, reorders and stalls: GStreamer's server behind tools/runs/relay.py, with ffmpeg on
// the same spoilt packets as the judge of what can be made of them.
#include "Viewer.h"

#include "KXAudio/AudioPlay.h"
#include "KXCodec/CodecModule.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXText.h"
#include "support/Clip.h"
#include "support/CountingView.h"
#include "support/Engine.h"
#include "support/RtspServer.h"
#include "support/SoundDevices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RtspServer;

constexpr double kFrameRate = 25;

// Like a camera's: a key frame every two seconds and no B-frames, at about 1 Mbit/s.
std::string CameraClip(int pictures = 100)
{
    return test::Clip("-f lavfi -i testsrc2=s=640x360:r=25 -frames:v " + std::to_string(pictures) +
                          " -c:v libx264 -preset veryfast -g 50 -bf 0 -b:v 1M",
                      "h264");
}

class Relay {
public:
    Relay(const RtspServer& server, const std::string& settings)
        : m_process("exec python3 " + test::Quote(test::SourcePath("tools/runs/relay.py")) + " " +
                    server.Url("").substr(server.Url("").rfind(':') + 1) + " " + settings),
          m_port(m_process.ReadLine())
    {
    }

    std::string Url(const std::string& scheme, const std::string& path = "/cam") const
    {
        return scheme + "://127.0.0.1:" + m_port + path;
    }

    struct Sent {
        int pictures = 0;
        int soundPackets = 0;
        int soundBytes = 0;
        // Of which the relay, held up itself, sent a packet later than its settings meant, or never had one.
        int overduePictures = 0;
        int lostPictures = 0;
    };
    // What the server has sent so far.
    Sent SentSoFar()
    {
        m_process.WriteLine("");
        Sent sent;
        std::sscanf(m_process.ReadLine().c_str(), "video %d audio %d bytes %d overdue %d lost %d", &sent.pictures,
                    &sent.soundPackets, &sent.soundBytes, &sent.overduePictures, &sent.lostPictures);
        return sent;
    }

private:
    test::Process m_process;
    const std::string m_port;
};

test::Loudspeaker g_loudspeaker;

// An audio module whose only device is the loudspeaker given.
template <auto& loudspeaker>
int LoudspeakerModuleOf(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = [](const char* name, const char*) -> KXPtr<IKXInterface> {
                                if (!name || !KX_EqualNoCase(name, IKXAudioPlay::kName))
                                    return nullptr;
                                return KXMake<IAudioPlay>(loudspeaker.Opener());
                            }});
}

// The pictures that ffmpeg decodes of a stream that ends.
class FfmpegView {
public:
    FfmpegView(const std::string& url, const std::string& transport)
        : m_process("exec ffmpeg -v error -rtsp_transport " + transport + " -i " + test::Quote(url) +
                    " -an -f framecrc -")
    {
    }

    int Pictures()
    {
        m_process.Wait();
        const std::string out = m_process.Output();
        int pictures = 0;
        for (size_t at = 0; (at = out.find('\n', at)) != out.npos; ++at)
            pictures += at + 1 < out.size() && out[at + 1] != '#';
        return pictures;
    }

private:
    test::Process m_process;
};

class SpoiltLink : public testing::Test {
protected:
    const test::Engine m_engine{{{"KXCodec", KXCodec_GetModuleOps},
                                 {"KXAudio", LoudspeakerModuleOf<g_loudspeaker>},
                                 {"KXRtsp", KXRtsp_GetModuleOps}}};
};

struct Spoiling {
    const char* settings;
    // Of what ffmpeg decodes of the same packets.
    double leastShare;
    // Of the pictures that the server sent.
    double leastOfSent;
    std::chrono::milliseconds longestFreeze;
    // Whether the pictures come whole.
    bool isWhole;
};

// Each picture is counted once decoded, of a clip of 10 s that each session gets whole; ffmpeg, given the same
// packets, decodes what FFmpeg makes of them. The last picture of the clip is packed only when a next one begins, and
// none does.
TEST_F(SpoiltLink, UdpLossAndReorderingCostAMomentAndNeverThePicture)
{
    constexpr int kPictures = 250;
    const Spoiling spoilings[] = {{"loss=0.005", 1, 0.95, 1000ms, false},
                                  {"loss=0.02", 1, 0.85, 1000ms, false},
                                  {"loss=0.05", 1, 0.7, 1000ms, false},
                                  {"late=0.02:20", 1, 1, 1000ms, true},
                                  {"jitter=100", 1, 1, 1000ms, true}};
    const RtspServer server(RtspServer::Once("/cam", CameraClip(kPictures)));
    for (const auto& [settings, leastShare, leastOfSent, longestFreeze, isWhole] : spoilings) {
        SCOPED_TRACE(settings);
        Relay relay(server, settings);
        FfmpegView theirs(relay.Url("rtsp"), "udp");
        test::CountingView ours;
        ours.Watch(relay.Url("rtspu"));
        ASSERT_TRUE(test::WaitFor([&] { return ours.Pictures() > 0; }));
        const int pictures = ours.PicturesWhenStill();
        const int judged = theirs.Pictures();
        // On a busy machine the relay itself may send a packet later than its settings mean, and so past the hold, or
        // lose one before it: ffmpeg then misses pictures of the same packets too. On a link that loses nothing,
        // ffmpeg excuses none: it ends at the server's BYE, so it lacks the last pictures whenever the BYE overtakes
        // them.
        const Relay::Sent sent = relay.SentSoFar();
        const int spoiltByRelay = sent.overduePictures + sent.lostPictures;
        const int lostBeforeUs = spoiltByRelay + std::max(0, kPictures - 1 - judged);
        std::printf("%s: %d pictures (%d damaged), ffmpeg %d, of %d; longest freeze %lld ms; the relay late on %d, "
                    "lost %d\n",
                    settings, pictures, ours.Damaged(), judged, kPictures,
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(ours.LongestFreeze()).count(),
                    sent.overduePictures, sent.lostPictures);
        if (isWhole) {
            EXPECT_LE(ours.Damaged(), spoiltByRelay);
            EXPECT_GE(pictures + 1 + spoiltByRelay, kPictures);
        }
        EXPECT_GE(pictures + 1, leastShare * judged);
        EXPECT_GE(pictures + 1 + lostBeforeUs, leastOfSent * kPictures);
        EXPECT_LE(ours.LongestFreeze(), longestFreeze);
    }
}

// RTCP has a port of its own, so the server's BYE may overtake the last of its datagrams, and at the start the
// datagrams sent first may come after others: each still takes its place. Each seed holds other datagrams back.
TEST(SpoiltLinkRecording, PlaysEveryPictureWhenTheStartAndTheEndAreOvertaken)
{
    const std::string clip = CameraClip(50);
    const RtspServer server(RtspServer::Once("/tracks", clip));
    for (const char* seed : {"1", "2", "4"}) {
        SCOPED_TRACE(seed);
        Relay relay(server, std::string("jitter=100 seed=") + seed);
        const Viewer viewer(relay.Url("rtspu", kRecording));
        ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd));
        // A relay held up on a busy machine may send a datagram later than any wait, or lose one.
        if (const Relay::Sent sent = relay.SentSoFar(); sent.overduePictures + sent.lostPictures == 0) {
            EXPECT_EQ(DecodedMd5(viewer.Frames(), "h264"), test::FrameMd5(clip));
        }
    }
}

// Sound whose every sample tells its place in a ramp of three seconds, at 8000 Hz in A-law, in packets of 20 ms. A-law
// keeps a sample to within 512 of 32768 at the loudest, so a place read from one is off by up to 32 ms.
constexpr int kRampSamples = 24000;
constexpr int kSamplesPerMs = 8;

std::string RampSound()
{
    const std::string wav = test::Clip("-f lavfi -i 'aevalsrc=(mod(n\\," + std::to_string(kRampSamples) + ")*2-" +
                                           std::to_string(kRampSamples) + ")/32768:s=8000:d=60' -c:a pcm_alaw",
                                       "wav");
    return "audio=\"filesrc location=" + wav + " ! wavparse ! rtppcmapay max-ptime=20000000\"";
}

test::PacedLoudspeaker g_pacedLoudspeaker;

// How far behind the server the view is: by the pictures that it lacks, and by the sound that plays at the loudspeaker.
struct Lateness {
    double pictureMs;
    double soundMs;
};

Lateness LatenessOf(Relay& relay, const test::CountingView& view)
{
    const int pictures = view.Pictures();
    const std::optional<int16_t> playing = g_pacedLoudspeaker.Playing();
    const Relay::Sent sent = relay.SentSoFar();
    // Within half a ramp either way; a byte of A-law is a sample.
    double soundMs = std::numeric_limits<double>::quiet_NaN();
    if (playing) {
        const int place = (*playing + kRampSamples) / 2;
        int late = ((sent.soundBytes - place) % kRampSamples + kRampSamples) % kRampSamples;
        if (late > kRampSamples / 2)
            late -= kRampSamples;
        soundMs = double(late) / kSamplesPerMs;
    }
    return {(sent.pictures - pictures) * 1000 / kFrameRate, soundMs};
}

// On average over a second, as pictures and sound come in steps and a place is read roughly. A busy machine may
// leave the loudspeaker dry for a moment of it; with no sound for half of it, the sound's lateness is unknown.
Lateness SettledLatenessOf(Relay& relay, const test::CountingView& view)
{
    constexpr int kSamples = 20;
    double pictureMs = 0;
    double soundMs = 0;
    int heard = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
        const Lateness each = LatenessOf(relay, view);
        pictureMs += each.pictureMs / kSamples;
        if (!std::isnan(each.soundMs)) {
            soundMs += each.soundMs;
            ++heard;
        }
        std::this_thread::sleep_for(50ms);
    }
    return {pictureMs, heard >= kSamples / 2 ? soundMs / heard : std::numeric_limits<double>::quiet_NaN()};
}

TEST(SpoiltLinkHeard, AViewCatchesUpAfterATcpBlackoutWithPictureAndSoundTogether)
{
    const test::Engine engine{{{"KXCodec", KXCodec_GetModuleOps},
                               {"KXAudio", LoudspeakerModuleOf<g_pacedLoudspeaker>},
                               {"KXRtsp", KXRtsp_GetModuleOps}}};
    constexpr auto kBlackoutAt = 4s;
    constexpr auto kBlackout = 2s;
    constexpr double kMostApartMs = 80;
    const RtspServer server(RtspServer::Loop("/cam", CameraClip()) + RampSound());
    Relay relay(server, "blackout=4:2");
    const auto start = Clock::now();
    test::CountingView ours;
    ours.Watch(relay.Url("rtsp"), true);
    ASSERT_TRUE(test::WaitFor([&] { return ours.Pictures() > 0; }));

    std::this_thread::sleep_until(start + kBlackoutAt - 1500ms);
    const Lateness before = SettledLatenessOf(relay, ours);
    std::this_thread::sleep_until(start + kBlackoutAt + kBlackout - 100ms);
    const Lateness during = LatenessOf(relay, ours);
    const auto end = start + kBlackoutAt + kBlackout;
    while (LatenessOf(relay, ours).pictureMs > 200 && Clock::now() < end + 10s)
        std::this_thread::sleep_for(20ms);
    const auto caughtUp = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - end);

    std::this_thread::sleep_until(end + 5s);
    const Lateness after = SettledLatenessOf(relay, ours);
    std::printf("picture late by %.0f ms before, %.0f ms at the end of the blackout, within 200 ms %lld ms later, %.0f "
                "ms 5 s later; sound at the loudspeaker by %.0f ms before and %.0f ms 5 s later\n",
                before.pictureMs, during.pictureMs, (long long)caughtUp.count(), after.pictureMs, before.soundMs,
                after.soundMs);
    EXPECT_LE(std::abs(before.pictureMs - before.soundMs), kMostApartMs);
    EXPECT_GE(during.pictureMs, 1500);
    EXPECT_LE(caughtUp, 5s);
    EXPECT_LE(after.pictureMs, 200);
    EXPECT_LE(std::abs(after.pictureMs - after.soundMs), kMostApartMs);
}

} // namespace
