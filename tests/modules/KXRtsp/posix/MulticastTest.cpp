#include "../Viewer.h"

#include "support/Network.h"
#include "support/Peer.h"
#include "support/Process.h"

#include <gmock/gmock.h>

TEST(RtspMulticast, PlaysFromARealSender)
{
    if (test::RanInOwnNetwork())
        return;
    const std::string clip = test::TestClip(kCodecH264);
    const test::Listener listener;
    // The second URL does not ask for multicast, but its description names a group; the third asks for interleaved
    // TCP, and the answer names a group by its address alone.
    const struct {
        const char *scheme, *connection, *asked, *answer, *group;
    } cases[] = {
        {"rtspm", "", "RTP/AVP;multicast", "RTP/AVP;multicast;destination=239.1.1.1;port=5004-5005", "239.1.1.1"},
        {"rtsp", "c=IN IP4 239.1.1.1/16\r\n", "RTP/AVP;multicast",
         "RTP/AVP;multicast;destination=239.1.1.1;port=5004-5005", "239.1.1.1"},
        {"rtsp", "", "RTP/AVP/TCP;unicast;interleaved=0-1", "RTP/AVP/UDP;destination=239.255.0.1;port=5004-5005",
         "239.255.0.1"},
    };
    for (const auto& [scheme, connection, asked, transport, group] : cases) {
        const Viewer viewer(scheme + std::string("://127.0.0.1:") + std::to_string(listener.Port()));
        test::Connection link = listener.Accept();
        const auto answer = [&](const std::string& rest) {
            const std::string request = link.ReceiveThrough("\r\n\r\n");
            link.Send("RTSP/1.0 200 OK\r\n" + rest);
            return request;
        };
        const std::string sdp = connection + std::string("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n");
        answer("Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp);
        EXPECT_THAT(answer("Session: s\r\nTransport: " + std::string(transport) + "\r\n\r\n"),
                    testing::HasSubstr("Transport: " + std::string(asked) + "\r\n"));
        answer("\r\n");
        ASSERT_TRUE(viewer.Sees("4101:0 "));

        test::Run("ffmpeg -v error -re -i " + clip + " -c copy -bsf setts=ts=N*3600 -f rtp 'rtp://" + group +
                  ":5004?localaddr=127.0.0.1'");
        // Nothing follows the last frame to complete it.
        std::vector<std::string> expected = test::FrameMd5(clip);
        expected.pop_back();
        ASSERT_TRUE(viewer.GetsFrames(expected.size()));
        EXPECT_EQ(DecodedMd5(viewer.Frames(), "h264"), expected) << transport;
    }
}
