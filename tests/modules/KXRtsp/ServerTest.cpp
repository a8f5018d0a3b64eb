// Against GStreamer's RTSP server.
#include "Viewer.h"

#include "KXCodec/CodecModule.h"
#include "KXMedia/KXAudio.h"
#include "KXMedia/KXMediaDesc.h"
#include "core/KXCodec/Decoding.h"
#include "support/FieldClip.h"
#include "support/RtspServer.h"

#include <gmock/gmock.h>

namespace {

using test::RtspServer;

std::string CodedClip(const std::string& coding, const std::string& extension)
{
    return test::Clip("-f lavfi -i testsrc2=s=320x240:r=25 -frames:v 30 " + coding, extension);
}

class RtspTransport : public testing::TestWithParam<const char*> {};

TEST_P(RtspTransport, DeliversEveryPictureOfTheSource)
{
    // In Matroska the parameter sets stand apart from the frames, so they travel only in the description.
    const std::pair<std::string, const char*> clips[] = {
        {test::TestClip(kCodecH264, 320, 240), "h264"},
        {CodedClip("-c:v libx264 -g 10 -bf 0", "mkv"), "h264"},
        {CodedClip("-c:v libx265 -x265-params keyint=10:bframes=3:log-level=error", "mkv"), "hevc"}};
    for (const auto& [clip, extension] : clips) {
        const RtspServer server(RtspServer::Once("/tracks", clip) + "pay=mtu=600");
        std::string url = server.Url(kRecording, GetParam() + std::string("://"));
        const Viewer viewer(url.replace(url.find("127.0.0.1"), 9, "localhost"));
        ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd)) << clip;

        const test::Packets frames = viewer.Frames();
        EXPECT_EQ(DecodedMd5(frames, extension), test::FrameMd5(clip)) << clip;
        EXPECT_GE(std::count_if(frames.begin(), frames.end(), [](auto& frame) { return frame->IsKeyKind(); }), 3);
        EXPECT_EQ(std::pair(frames.at(0)->GetWidth(), frames.at(0)->GetHeight()), std::pair(320, 240));
        EXPECT_EQ(frames.back()->GetTime().DiffSeconds(test::ClipStart()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, RtspTransport, testing::Values("rtsp", "rtspu", "rtsph"),
                         [](const auto& each) { return each.param; });

TEST(RtspServer, JpegMatchesItsSource)
{
    const std::string clip = test::TestClip(kCodecJpeg, 320, 240, 5);
    const RtspServer server(RtspServer::Once("/tracks", clip));
    const Viewer viewer(server.Url(kRecording));
    ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd));
    EXPECT_EQ(DecodedMd5(viewer.Frames(), "mjpeg"), test::FrameMd5(clip));
    EXPECT_EQ(viewer.Frames().at(0)->GetKind(), 4);
}

TEST(RtspServer, G711IsByteExactBesideVideo)
{
    const test::TempFolder folder;
    const std::string sound = test::Payloads(test::TonePackets(kCodecG711A));
    test::WriteText(folder.Path("sound"), sound);
    const RtspServer server(RtspServer::Once("/tracks", test::TestClip(kCodecH264)) +
                            "'audio=filesrc location=" + folder.Path("sound") +
                            " ! rawaudioparse format=alaw sample-rate=8000 num-channels=1 ! rtppcmapay'");
    const Viewer viewer(server.Url(kRecording));
    ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd));
    EXPECT_TRUE(test::Payloads(viewer.Frames(true)) == sound);
    EXPECT_EQ(viewer.Frames().size(), 30u);

    KXPtr<CKXMediaDesc> desc;
    ASSERT_EQ(viewer.stream->GetMediaDesc(desc), 0);
    EXPECT_EQ(desc->audio->codec, 4);
    EXPECT_EQ(desc->video->Width(), 160);
    KXPtr<CPacket> head;
    ASSERT_EQ(viewer.stream->GetHeadPacket(head), 0);
    EXPECT_EQ(head, viewer.Frames().at(20));
}

TEST(RtspServer, CompressedSoundDecodesToTheTone)
{
    const std::pair<const char*, int> cases[] = {{"audio/x-raw,rate=16000 ! avenc_aac ! rtpmp4gpay", 8},
                                                 {"audio/x-raw,rate=16000 ! avenc_aac ! rtpmp4gpay mtu=60", 8},
                                                 {"audio/x-raw,rate=8000 ! avenc_g726 bitrate=32000 ! rtpg726pay", 13}};
    for (const auto& [coding, codec] : cases) {
        const RtspServer server(
            "/tracks 'audio=audiotestsrc freq=1000 num-buffers=10 ! audio/x-raw,channels=1 ! audioconvert ! " +
            std::string(coding) + "'");
        const Viewer viewer(server.Url(kRecording));
        ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd)) << coding;

        const auto decoder = KXCast<IKXAudioCodec>(KXCodec_CreateInterface("IKXAudioCodec"));
        test::Packets decoded;
        for (const KXPtr<CPacket>& frame : viewer.Frames(true)) {
            EXPECT_EQ(frame->GetMediaType(), codec);
            ASSERT_EQ(decoder->Convert(frame.Get(), decoded.emplace_back()), 0) << coding;
        }
        EXPECT_NEAR(test::Pitch(test::Payloads(decoded)), 1000, 20) << coding;
    }
}

TEST(RtspServer, InterlacedFramesWhoseFieldsShareATimeStampAreAllDecoded)
{
    const std::string clip = test::FieldClip();
    const RtspServer server(RtspServer::Once("/tracks", clip) + "fields=1");
    const Viewer viewer(server.Url(kRecording));
    ASSERT_TRUE(viewer.Sees(kPlayedToTheEnd));
    const test::Packets frames = viewer.Frames();
    std::string kinds;
    for (const auto& frame : frames)
        kinds += std::to_string(frame->GetKind());
    EXPECT_EQ(kinds, "10000000001000000000");

    // A frame whose fields come in one packet leaves the decoder with the next packet.
    Decoding decoder;
    decoder.Feed(frames);
    decoder.Feed(frames.at(0));
    std::vector<std::string> shown;
    for (const CKXFrame& frame : decoder.Frames())
        shown.push_back(PictureMd5(*frame.picture));
    shown.resize(frames.size());
    EXPECT_EQ(shown, test::FrameMd5(clip));
}

TEST(RtspServer, OnlyTheRightPasswordPlays)
{
    for (std::string method : {"basic", "digest"}) {
        const RtspServer server(method + "=admin:p@ss" + RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
        EXPECT_TRUE(Viewer(server.Url("/cam", "rtsp://admin:p@@ss@")).GetsFrames(1)) << method;
        const Viewer stranger(server.Url("/cam", "rtsp://admin:guess@"));
        EXPECT_TRUE(stranger.Sees("4101:-29 4102:0 ")) << method;
        EXPECT_TRUE(stranger.Frames().empty());
        EXPECT_TRUE(test::WaitFor([&] { return server.SessionsClosed() == 1; }));
    }
}

TEST(RtspServer, KeepAlivesOutliveTheSessionTimeOut)
{
    // The client's clock runs fast, a second with every frame, and none of its own time-outs may fire.
    const RtspServer server("timeout=3" + RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    const Viewer viewer(server.Url("/cam", "rtspu://"));
    for (size_t frames = 1; frames <= 125; frames = viewer.Frames().size() + 1) {
        ASSERT_TRUE(viewer.GetsFrames(frames)) << viewer.Events();
        os::AdvanceClock(1000);
    }
    EXPECT_EQ(viewer.Events(), "4101:0 2116:0 ");
    EXPECT_EQ(server.SessionsClosed(), 0);
    EXPECT_GT(viewer.Frames().back()->GetFrameRate(), 24);
}

// The server's clock is real, so this outlasts its time-out twice; the client's keep-alive comes within half of it, by
// a method that the server lists. Refusing one would cost the connection.
TEST(RtspServer, KeepsSessionsThatExpireSoonOrRefuseAKeepAlive)
{
    const std::string clip = test::TestClip(kCodecH264);
    const char* rules[] = {"timeout=5", "timeout=5 refuse=SET_PARAMETER", "timeout=5 refuse=SET_PARAMETER:405",
                           "timeout=5 refuse=SET_PARAMETER,GET_PARAMETER"};
    std::vector<std::unique_ptr<RtspServer>> servers;
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (const char* rule : rules) {
        servers.push_back(std::make_unique<RtspServer>(rule + RtspServer::Loop("/cam", clip)));
        viewers.push_back(std::make_unique<Viewer>(servers.back()->Url("/cam", "rtspu://")));
    }
    for (size_t each = 0; each < std::size(rules); ++each) {
        ASSERT_TRUE(viewers[each]->GetsFrames(250)) << rules[each];
        EXPECT_EQ(viewers[each]->Events(), "4101:0 2116:0 ") << rules[each];
        EXPECT_EQ(servers[each]->SessionsClosed(), 0) << rules[each];
    }
}

// A server that serves one lower transport answers 461 to the other, and the client asks again by the one it serves.
TEST(RtspServer, TakesTheOtherTransportWhenTheServerRefusesTheFirst)
{
    const std::string clip = test::TestClip(kCodecH264);
    for (const auto& [only, scheme] : {std::pair("tcp", "rtspu://"), std::pair("udp", "rtsp://")}) {
        const RtspServer server(RtspServer::Loop("/cam", clip) + " only=" + only);
        const auto start = std::chrono::steady_clock::now();
        const Viewer viewer(server.Url("/cam", scheme));
        ASSERT_TRUE(viewer.GetsFrames(1)) << only;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << only;
        EXPECT_EQ(viewer.Events(), "4101:0 2116:0 ") << only;
    }
}

// It forgets each session after a second, stops its stream and answers the keep-alive 454. Waiting for the client's
// own time-out would show -2.
TEST(RtspServer, StartsAgainAtOnceWhenTheServerForgetsTheSession)
{
    const RtspServer server("forget=1 timeout=4" + RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    const Viewer viewer(server.Url("/cam"));
    ASSERT_TRUE(viewer.Sees("4101:0 2116:0 4101:-28 4102:0 4101:0 2116:0 "));
    EXPECT_GE(server.SessionsOpened(), 2);
}

TEST(RtspServer, ComesBackAfterTheServerRestarts)
{
    RtspServer server(RtspServer::Loop("/cam", test::TestClip(kCodecH264)));
    const Viewer viewer(server.Url("/cam"));
    ASSERT_TRUE(viewer.GetsFrames(2));
    server.Kill();
    ASSERT_TRUE(viewer.Sees("4101:-28 4102:0 "));
    const size_t before = viewer.Frames().size();

    server.Restart();
    os::AdvanceClock(10'000);
    ASSERT_TRUE(viewer.Sees("4102:0 4101:0 2116:0 "));
    ASSERT_TRUE(viewer.GetsFrames(before + 1));
    EXPECT_TRUE(viewer.Frames().at(before)->IsKeyKind());
}

} // namespace
