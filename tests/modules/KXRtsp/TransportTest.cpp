// Transport answers and PLAY replies as servers write them.
#include "KXRtsp/RtspMessages.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(RtspTransport, ReadsTheKindFromTheProfileTheWordsAndTheDestination)
{
    const std::tuple<const char*, Transport, uint16_t, uint16_t, const char*> cases[] = {
        {"RTP/AVP;unicast;client_port=5000-5001;server_port=6000-6001", Transport::Udp, 6000, 6001, ""},
        {"RTP/AVP/TCP;unicast;interleaved=4-5", Transport::Interleaved, 4, 5, ""},
        {"RTP/AVP;unicast;interleaved=0-1", Transport::Interleaved, 0, 1, ""},
        {"RTP/AVP;multicast;destination=239.1.1.1;port=5004-5005", Transport::Multicast, 5004, 5005, "239.1.1.1"},
        // A group named only by its address, under the UDP profile's long name.
        {"RTP/AVP/UDP;destination=239.255.0.1;port=5004-5005", Transport::Multicast, 5004, 5005, "239.255.0.1"},
        {"RTP/AVP;destination=224.0.0.251;port=5004", Transport::Multicast, 5004, 5005, "224.0.0.251"},
        // A unicast destination is the client's own address.
        {"RTP/AVP;unicast;destination=192.168.1.20;server_port=6000-6001", Transport::Udp, 6000, 6001, "192.168.1.20"},
        {"RTP/AVP;destination=240.0.0.1;server_port=6000", Transport::Udp, 6000, 6001, "240.0.0.1"},
        {"RTP/SAVP/TLS;unicast", Transport::None, 0, 1, ""},
    };
    for (const auto& [value, kind, rtp, rtcp, group] : cases) {
        const TransportAnswer answer = TransportAnswer::Parse(value);
        EXPECT_EQ(std::tie(answer.kind, answer.rtp, answer.rtcp, answer.group), std::tuple(kind, rtp, rtcp, group))
            << value;
    }
}

TEST(RtspRtpInfo, GivesTheFirstSequenceNumberOfTheTrackNamed)
{
    constexpr const char* kControl = "rtsp://10.0.0.5:554/cam/stream=1";
    const std::tuple<const char*, std::optional<uint16_t>> cases[] = {
        {"url=rtsp://10.0.0.5:554/cam/stream=0;seq=100;rtptime=5, url=rtsp://10.0.0.5:554/cam/stream=1;seq=65535",
         65535},
        // Relative to the base, by another host name, and with blanks.
        {"url=stream=1;seq=7;rtptime=1", 7},
        {"url=rtsp://camera/cam/stream=1; seq=8", 8},
        {"url=rtsp://10.0.0.5:554/cam/stream=1;rtptime=9", std::nullopt},
        {"url=rtsp://10.0.0.5:554/cam/stream=11;seq=10", std::nullopt},
        {"url=1;seq=11", std::nullopt},
        {"url=rtsp://10.0.0.5:554/cam/stream=1;seq=70000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FirstSequenceOf(value, kControl), expected) << value;
}

} // namespace
