#include "Wire.h"

#include "devicelib/protocol/Reassembly.h"

#include <random>

namespace GX_LIB {
namespace {

using testing::ElementsAre;

struct FlippingCipher : ILinkCipher {
    void Encrypt(int, const LinkKeys& keys, std::span<uint8_t> body) const override
    {
        for (uint8_t& byte : body)
            byte ^= keys.first[0];
    }
    void Decrypt(int mode, const LinkKeys& keys, std::span<uint8_t> body) const override { Encrypt(mode, keys, body); }
};

const LinkSecurity kSecure{1, true, {"\xFF", ""}, std::make_shared<FlippingCipher>()};

std::vector<Bytes> Reassemble(const std::vector<Bytes>& chunks, const LinkSecurity& security = {})
{
    const QuietOutput quiet;
    StreamReassembler reassembler;
    std::vector<Bytes> packets;
    for (const Bytes& chunk : chunks)
        reassembler.Feed(chunk, security, [&](const DvrPacket& packet) { packets.push_back(Copy(packet.All())); });
    return packets;
}

TEST(DeviceReassembly, PacketsUpToTheLimitSurviveRandomCuts)
{
    std::vector<Bytes> packets;
    for (uint32_t size : {0u, 1u, 0u, 31u, 5000u, uint32_t(kMaxPacketSize - 96), 0u, 70000u, 2u})
        packets.push_back(WithBody("0:BC", Noise(size, size)));

    for (const LinkSecurity& security : {LinkSecurity(), kSecure}) {
        if (security.mode == 0)
            packets.push_back(WithBody("0:BC", Noise(kMaxPacketSize - 32, 1)));
        else
            packets.pop_back();
        Bytes stream;
        for (const Bytes& packet : packets)
            stream = std::move(stream) + (security.mode ? BuildSecureFrame(security, packet, 0) : packet);

        for (unsigned seed = 0; seed < 4; ++seed) {
            std::mt19937 random(seed);
            std::vector<Bytes> chunks;
            for (size_t at = 0; at < stream.size(); at += chunks.back().size())
                chunks.push_back(
                    Copy(FieldView(stream).Slice(at, 1 + random() % (at < 300 || random() % 2 ? 20 : 65536))));
            EXPECT_TRUE(Reassemble(chunks, security) == packets) << security.mode << " " << seed;
        }
    }
}

TEST(DeviceReassembly, AnOversizedPacketIsDroppedWithItsChunk)
{
    const Bytes good = Wire("0:B1");
    for (const char* length : {"4:E1FF1700", "4:E0FFFFFF", "4:FFFFFFFF"}) {
        const Bytes bad = Wire(length);
        EXPECT_THAT(Reassemble({good + bad + good, good}), ElementsAre(good, good)) << length;
        EXPECT_THAT(Reassemble({Bytes(bad.begin(), bad.begin() + 9), Bytes(23) + good, good}), ElementsAre(good))
            << length;
    }
}

TEST(DeviceReassembly, SecureFramesArePaddedAndChecked)
{
    const Bytes packet = WithBody("0:B1", Bytes(8));
    const Bytes frame = BuildSecureFrame(kSecure, packet, 0x0102030405);
    Bytes body(80, 0xFF);
    body[0] = 0x4E;
    body[4] = 0xF7;
    EXPECT_EQ(frame, Wire("0:0504030201 8:50 12:28") + body);

    Bytes badCheck = frame, badLength = frame;
    badCheck[32 + 71] = 0;
    badLength[12] = 81;
    EXPECT_THAT(Reassemble({badCheck + frame, badLength, frame}, kSecure), ElementsAre(packet));
}

TEST(DeviceReassembly, DatagramsLoseTheirHeadsAndAnOversizedPacketEmptiesTheRing)
{
    const Bytes head(8, 0xAA), packet = WithBody("0:BC", {1, 2, 3});
    std::vector<Bytes> packets;
    DatagramReassembler reassembler;
    for (const Bytes& datagram : {head, head + Wire("4:60EA"), head + Wire("4:E0FFFFFF"),
                                  head + packet + Wire("0:BC 4:03"), head + Bytes{1, 2, 3}})
        reassembler.Feed(datagram, [&](const DvrPacket& whole) { packets.push_back(Copy(whole.All())); });
    EXPECT_THAT(packets, ElementsAre(packet, packet));
}

} // namespace
} // namespace GX_LIB
