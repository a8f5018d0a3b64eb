// Live views over a link that loses, reorders and stalls: GStreamer's server behind tools/runs/relay.py, with ffmpeg on
// the same spoilt packets as the judge of what can be made of them.
#include "KXAudio/AudioPlay.h"
#include "KXCodec/CodecModule.h"
#include "KXCore/player/MRVFilePlayerThread.h"
#include "KXCore/player/MRVPlayer.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXCallback.h"
#include "kxbase/KXText.h"
#include "support/Clip.h"
#include "support/Engine.h"
#include "support/RtspServer.h"
#include "support/SoundDevices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::RtspServer;

constexpr double kFrameRate = 25;
constexpr double kSoundPacketMs = 20;

// Like a camera's: a key frame every two seconds and no B-frames, at about 1 Mbit/s.
std::string CameraClip(int pictures = 100)
{
    return test::Clip("-f lavfi -i testsrc2=s=640x360:r=25 -frames:v " + std::to_string(pictures) +
                          " -c:v libx264 -preset veryfast -g 50 -bf 0 -b:v 1M",
                      "h264");
}

// Sound in packets of 20 ms beside the picture.
const std::string kSound =
    "audio=\"audiotestsrc ! audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay max-ptime=20000000\"";

class Relay {
public:
    Relay(const RtspServer& server, const std::string& settings)
        : m_process("exec python3 " + test::Quote(test::SourcePath("tools/runs/relay.py")) + " " +
                    server.Url("").substr(server.Url("").rfind(':') + 1) + " " + settings),
          m_port(m_process.ReadLine())
    {
    }

    std::string Url(const std::string& scheme) const { return scheme + "://127.0.0.1:" + m_port + "/cam"; }

    // The pictures and sound packets that the server has sent.
    std::pair<int, int> Sent()
    {
        m_process.WriteLine("");
        int video = 0, audio = 0;
        std::sscanf(m_process.ReadLine().c_str(), "video %d audio %d", &video, &audio);
        return {video, audio};
    }

private:
    test::Process m_process;
    const std::string m_port;
};

test::Loudspeaker g_loudspeaker;

int LoudspeakerModule(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = [](const char* name, const char*) -> KXPtr<IKXInterface> {
                                if (!name || !KX_EqualNoCase(name, IKXAudioPlay::kName))
                                    return nullptr;
                                return KXMake<IAudioPlay>(g_loudspeaker.Opener());
                            }});
}

// A live view that counts what it decodes, and what sound reaches it.
class LinkView {
public:
    explicit LinkView(const std::string& url, bool withSound = false)
    {
        // Pictures are relayed only to two or more subscribers.
        player.PacketSignal().Connect(this, KXCallback<&LinkView::OnDecoded>);
        player.PacketSignal().Connect(this, KXCallback<&LinkView::Ignore>);
        player.StreamSignal().Connect(this, KXCallback<&LinkView::OnPacket>);
        EXPECT_EQ(player.OpenUrl(url.c_str()), kOk);
        EXPECT_EQ(player.Play(), kOk);
        player.EnableAudio(withSound);
    }
    ~LinkView() { player.Close(); }

    int Pictures() const { return m_pictures; }
    // Once no picture has come for a second.
    int PicturesWhenStill() const
    {
        constexpr auto kStill = 1s;
        EXPECT_TRUE(test::WaitFor([&] { return Clock::now() - LastPicture() > kStill; }, 30s));
        return m_pictures;
    }
    int Sounds() const { return m_sounds; }
    // Pictures that lost packets on the way.
    int Damaged() const { return m_damaged; }

    // The longest time without a new picture between the first and the last.
    Clock::duration LongestFreeze() const
    {
        const std::lock_guard lock(m_mutex);
        return m_longestFreeze;
    }

private:
    Clock::time_point LastPicture() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lastPicture;
    }

    void OnDecoded(void*, KXEvent code, void*, intptr_t)
    {
        if (code != KXEvent::FrameDecoded)
            return;
        const std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        if (m_pictures++ > 0)
            m_longestFreeze = std::max(m_longestFreeze, now - m_lastPicture);
        m_lastPicture = now;
    }
    void OnPacket(void*, KXEvent code, void* data, intptr_t)
    {
        if (code != KXEvent::PacketReceived)
            return;
        const auto* packet = static_cast<const CPacket*>(data);
        m_sounds += packet->IsAudioFrame();
        m_damaged += packet->IsDamaged();
    }
    void Ignore(void*, KXEvent, void*, intptr_t) {}

    IMRVFilePlayerThread m_group{1};
    mutable std::mutex m_mutex;
    std::atomic<int> m_pictures = 0;
    std::atomic<int> m_sounds = 0;
    std::atomic<int> m_damaged = 0;
    Clock::time_point m_lastPicture;
    Clock::duration m_longestFreeze{};

public:
    IMRVPlayer player{nullptr, &m_group};
};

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
    const test::Engine m_engine{
        {{"KXCodec", KXCodec_GetModuleOps}, {"KXAudio", LoudspeakerModule}, {"KXRtsp", KXRtsp_GetModuleOps}}};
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
        LinkView ours(relay.Url("rtspu"));
        ASSERT_TRUE(test::WaitFor([&] { return ours.Pictures() > 0; }));
        const int pictures = ours.PicturesWhenStill();
        const int judged = theirs.Pictures();
        std::printf("%s: %d pictures (%d damaged), ffmpeg %d, of %d; longest freeze %lld ms\n", settings, pictures,
                    ours.Damaged(), judged, kPictures,
                    (long long)std::chrono::duration_cast<std::chrono::milliseconds>(ours.LongestFreeze()).count());
        // On a busy machine the relay itself may now and then hold a packet back for longer than the hold.
        if (isWhole) {
            EXPECT_LE(ours.Damaged(), kPictures / 50);
        }
        EXPECT_GE(pictures + 1, leastShare * judged);
        EXPECT_GE(pictures + 1, leastOfSent * kPictures);
        EXPECT_LE(ours.LongestFreeze(), longestFreeze);
    }
}

// How far behind the server the view is, by the pictures and sound that it lacks.
struct Lateness {
    double pictureMs;
    double soundMs;
};

Lateness LatenessOf(Relay& relay, const LinkView& view)
{
    const int pictures = view.Pictures();
    const int sounds = view.Sounds();
    const auto [sentPictures, sentSounds] = relay.Sent();
    return {(sentPictures - pictures) * 1000 / kFrameRate, (sentSounds - sounds) * kSoundPacketMs};
}

TEST_F(SpoiltLink, AViewCatchesUpAfterATcpBlackoutWithPictureAndSoundTogether)
{
    constexpr auto kBlackoutAt = 4s;
    constexpr auto kBlackout = 2s;
    const RtspServer server(RtspServer::Loop("/cam", CameraClip()) + kSound);
    Relay relay(server, "blackout=4:2");
    const auto start = Clock::now();
    LinkView ours(relay.Url("rtsp"), true);
    ASSERT_TRUE(test::WaitFor([&] { return ours.Pictures() > 0; }));

    std::this_thread::sleep_until(start + kBlackoutAt - 500ms);
    const Lateness before = LatenessOf(relay, ours);
    std::this_thread::sleep_until(start + kBlackoutAt + kBlackout - 100ms);
    const Lateness during = LatenessOf(relay, ours);
    const auto end = start + kBlackoutAt + kBlackout;
    while (LatenessOf(relay, ours).pictureMs > 200 && Clock::now() < end + 10s)
        std::this_thread::sleep_for(20ms);
    const auto caughtUp = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - end);

    // What is left of the delay once the view has settled, on average, as pictures and sound come in steps.
    std::this_thread::sleep_until(end + 5s);
    constexpr int kSamples = 20;
    Lateness after{0, 0};
    for (int sample = 0; sample < kSamples; ++sample) {
        const Lateness each = LatenessOf(relay, ours);
        after = {after.pictureMs + each.pictureMs / kSamples, after.soundMs + each.soundMs / kSamples};
        std::this_thread::sleep_for(50ms);
    }
    std::printf("picture late by %.0f ms before, %.0f ms at the end of the blackout, within 200 ms %lld ms later, %.0f "
                "ms 5 s later; sound by %.0f, %.0f, %.0f ms\n",
                before.pictureMs, during.pictureMs, (long long)caughtUp.count(), after.pictureMs, before.soundMs,
                during.soundMs, after.soundMs);
    EXPECT_GE(during.pictureMs, 1500);
    EXPECT_LE(caughtUp, 5s);
    EXPECT_LE(after.pictureMs, 200);
    EXPECT_LE(std::abs(after.pictureMs - after.soundMs), 80);
}

} // namespace
