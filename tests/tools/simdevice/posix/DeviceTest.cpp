// Only that the device is strict and its media real; the product's tests exercise the rest.
#include "simdevice/Device.h"
#include "simdevice/net/Socket.h"
#include "support/Clip.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

namespace sim {
namespace {

// 25 pictures a second for 3 seconds, as ClipFile asks for.
constexpr size_t kFrames = 75;

// Every 25th picture is a key picture, and without B-pictures the stored order is also the order
// of showing.
std::string ClipFile(const std::string& encoder, const std::string& extension)
{
    return test::Clip("-f lavfi -i testsrc2=s=320x240:r=25:d=3 -g 25 -bf 0 -c:v " + encoder, extension);
}

// No scene cut may add a key picture. With two slices to a picture, a splitter that took each
// slice for a picture would find too many.
ClipPtr H264()
{
    return LoadClip(ClipFile("libx264 -sc_threshold 0 -slices 2", "h264"), 320, 240);
}

class Client {
public:
    explicit Client(const Device& device) : m_socket(ConnectToLoopback(device.Port()))
    {
        // A device that stays silent makes recv fail after this time, so the test fails and does
        // not hang.
        const timeval patience{.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(test::kPatience).count()};
        setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    }

    // Without MSG_NOSIGNAL, a write to a link that the device has closed would end the whole test
    // program with SIGPIPE.
    void Send(const Bytes& bytes) { send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Shorter when the link ends first.
    Bytes Read(size_t size)
    {
        Bytes bytes(size);
        size_t filled = 0;
        // One recv may bring only a part, so the parts are gathered. 0 (link closed) and -1 (error
        // or time out) both end the loop.
        for (ssize_t got = 0; filled < size && (got = recv(m_socket.Get(), &bytes[filled], size - filled, 0)) > 0;)
            filled += got;
        bytes.resize(filled);
        return bytes;
    }

    // The header is read first, as the length of the body stands in it, at the given offset. If
    // the link ends inside the body, the packet is shorter than its header says.
    Bytes ReadPacket(size_t lengthOffset = 4)
    {
        Bytes packet = Read(kHeaderSize);
        Append(packet, Read(Get32(packet, lengthOffset)));
        return packet;
    }

    // Two packets with the same fields and credentials go out, and one answer is read for both.
    // Byte 8 of it is 0 for a login that succeeded and 1 for a wrong password.
    Bytes LogIn(const std::string& credentials = "admin&&secret")
    {
        for (const uint8_t command : {0x0A, 0xA0})
            Send(Packet(command, {{2, 1}, {3, 0x50}, {8, 0xFF}, {30, 0xA1}, {31, 0xAA}}, ToBytes(credentials)));
        return ReadPacket();
    }

    // Four bytes of the login's answer, from offset 16, go to offset 8 of this packet. They tie
    // the new link to the login made on another one.
    void Bind(const Bytes& loginAnswer, int kind, int number)
    {
        Bytes bind = Packet(0xF1, {{12, kind}, {13, number}});
        Put32(bind, 8, Get32(loginAnswer, 16));
        Send(bind);
    }

private:
    Socket m_socket;
};

TEST(SimDevice, SplitsClipsIntoThePicturesThatFFmpegWrote)
{
    const std::string h265 = ClipFile("libx265 -x265-params scenecut=0:open-gop=0:log-level=none", "h265");
    for (const ClipPtr& clip : {H264(), ClipPtr(LoadClip(h265, 320, 240))}) {
        ASSERT_EQ(clip->frames.size(), kFrames);
        // Key pictures are expected at 0, 25 and 50.
        for (size_t index = 0; index < kFrames; ++index)
            EXPECT_EQ(clip->frames[index].key, index % 25 == 0) << index;
    }
}

TEST(SimDevice, SendsLiveMediaOnlyOnTheBoundLinkOfALogin)
{
    const ClipPtr clip = H264();
    Device device(Options{.liveStart = DateTime{2024, 3, 4, 5, 6, 7}}.Serve(4, clip));
    Client main(device);
    // A refused login leaves the link open: the next one goes over the same socket.
    EXPECT_EQ(main.LogIn("admin&&wrong").at(8), 1);
    const Bytes answer = main.LogIn();
    ASSERT_EQ(answer.at(8), 0);
    main.Send(Packet(0x11, {{10, 1}}, Bytes(16)));

    Client media(device);
    media.Bind(answer, 2, 3);
    // The request and the bind travel on two links and may arrive in either order, so both are
    // waited for before the streams are counted.
    ASSERT_TRUE(test::WaitFor([&] { return device.Violations().size() == 1 && device.Count(0x11) == 1; }));
    EXPECT_EQ(device.LiveStreams(), 0u);

    media.Bind(answer, 1, 3);
    Bytes frame{0, 0, 1, 0xFD, 0, 25, 40, 30, 0x87, 0x51, 0xC8, 0x60, 0, 0, 0, 0};
    // The last four of the 16 bytes take the picture's length.
    Put32(frame, 12, clip->frames[0].data.size());
    Append(frame, clip->frames[0].data);
    EXPECT_EQ(media.ReadPacket(), Packet(0xBC, {{8, 2}}, frame));

    device.CutLinks();
    Bytes packet;
    // Whole packets that were sent before the cut are read first; the loop ends at the one that is
    // incomplete.
    do
        packet = media.ReadPacket();
    while (packet.size() == kHeaderSize + Get32(packet, 4));
    // More than a header came, so the link was cut inside a body and not between two packets.
    EXPECT_GT(packet.size(), kHeaderSize);

    device.Stop();
    EXPECT_FALSE(ConnectToLoopback(device.Port()));
    device.Start();
    EXPECT_EQ(Client(device).LogIn().at(8), 0);
}

TEST(SimDevice, DownloadsAFoundRecordingToItsEnd)
{
    const ClipPtr clip = H264();
    Device device({.recordings = {{.channel = 1, .start = {2024, 1, 1, 10, 0, 0}, .clip = clip, .seconds = 60}},
                   .cutting = {.minBody = 1, .maxBody = 5000, .acrossFrames = true, .maxWrite = 3000}});
    Client main(device);
    const Bytes answer = main.LogIn();
    // The year goes low byte first: 0xE8 + 7 * 256 = 2024, the year in which the recording starts.
    main.Send(Packet(0xA5, {{8, 2}, {9, 0xE8}, {10, 7}, {11, 1}, {12, 1}}, Bytes{0xE8, 7, 1, 2, 0, 0, 0}));
    const Bytes found = main.ReadPacket();
    ASSERT_EQ(found.size(), kHeaderSize + 24);

    // Two bytes of the answer are sent back here, which is why its size is asserted before.
    main.Send(Packet(0xC2, {{8, 2}, {9, 0xE8}, {10, 7}, {11, 1}, {12, 1}, {13, 10}, {16, found[52]}, {17, found[48]}}));
    Client service(device);
    service.Bind(answer, 2, 5);
    EXPECT_EQ(service.ReadPacket(), Packet(0xF3));

    size_t received = 0;
    // A packet without a body marks the end of the recording.
    for (Bytes packet; (packet = service.ReadPacket()).size() > kHeaderSize;)
        received += packet.size() - kHeaderSize;
    size_t oneRound = 0;
    // Each picture travels behind a header of its own, 16 bytes for a key picture and 8 for any
    // other.
    for (const VideoFrame& frame : clip->frames)
        oneRound += frame.data.size() + (frame.key ? 16 : 8);
    // The clip lasts 75 / 25 = 3 seconds, so a recording of 60 seconds repeats it 20 times.
    EXPECT_EQ(received, 20 * oneRound);
    EXPECT_EQ(device.Violations(), std::vector<std::string>());
}

TEST(SimDevice, ASessionNeedsThePasswordBeforeItsMedia)
{
    using namespace std::string_literals;
    const ClipPtr clip = H264();
    Device device(Options().Serve(1, clip));
    Client session(device);
    session.Send(Packet(0xA9));
    EXPECT_EQ(session.Read(kHeaderSize), Packet(0xA9, {{11, 1}}));

    const auto play = [&](const std::string& credentials) {
        // Byte 11 holds the length of the credentials alone; the 32 zero bytes after them are not
        // counted.
        Bytes request = Packet(0x01, {{11, credentials.size()}, {13, 1}, {15, 1}});
        Append(request, ToBytes(credentials));
        Append(request, Bytes(32));
        session.Send(request);
        return session.Read(64).at(11);
    };
    // The s suffix keeps the zero bytes inside the text, here 12 + 1 + 5 + 1 = 19 bytes; without
    // it the text would end at the first.
    EXPECT_EQ(play("admin&&wrong\0C0000\0"s), 1);
    EXPECT_EQ(play("admin&&secret\0C0000\0"s), 0);

    // The media packets of a session have their length at offset 11, not at 4.
    const Bytes media = session.ReadPacket(11);
    EXPECT_EQ(Get32(media, kHeaderSize), 0xE1010000);
    // 20 bytes stand between the header and the picture.
    EXPECT_EQ(Bytes(media.begin() + kHeaderSize + 20, media.end()), clip->frames[0].data);
    EXPECT_EQ(device.Violations(), std::vector<std::string>());
}

} // namespace
} // namespace sim
