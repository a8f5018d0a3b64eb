#include "KXNetSDK/session/MediaCollector.h"
#include "KXNetSDK/talk/TalkAudio.h"
#include "modules/devicelib/Wire.h"

using GX_LIB::Bytes;
using GX_LIB::Copy;
using GX_LIB::Wire;
using GX_LIB::Word;
using GX_LIB::operator+;

namespace {

Bytes FrameHeader(uint8_t kind, uint32_t length, uint16_t width = 320, uint16_t height = 240)
{
    return Bytes{0, 0, 1, uint8_t(0xE0 + kind)} + Word(length) + Bytes(8) + Word(uint32_t(height) << 16 | width);
}

Bytes Frame(uint8_t kind, uint32_t length, uint16_t width = 320, uint16_t height = 240)
{
    return FrameHeader(kind, length, width, height) + Bytes(length, 0x55);
}

Bytes Message(const Bytes& body, const std::string& fields = "")
{
    Bytes header = Wire("0:A1 " + fields);
    std::copy_n(Word(uint32_t(body.size())).begin(), 4, header.begin() + 11);
    return header + body;
}

std::vector<Bytes> Reassembled(const Bytes& stream)
{
    CMediaCollector collector;
    std::vector<Bytes> frames;
    for (ByteSpan rest(stream); !rest.empty();) {
        const CMediaCollector::Step step = collector.Collect(rest);
        if (step.frame)
            frames.push_back(Copy(step.frame->Frame()));
        rest = rest.subspan(step.consumed);
    }
    return frames;
}

TEST(SessionMedia, AFrameSurvivesACutAnywhereAlsoAtAStartCode)
{
    const Bytes frame = FrameHeader(1, 14) + Bytes{0, 0, 0, 1, 0x67, 9, 0, 0, 1, 0x68, 0, 0, 1, 0x65};
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        const Bytes stream = Message(Copy(ByteSpan(frame).first(cut))) + Message(Copy(ByteSpan(frame).subspan(cut)));
        EXPECT_EQ(Reassembled(stream), std::vector<Bytes>{frame}) << cut;
    }
}

TEST(SessionMedia, KeepsOnlyWholeFramesOfAPossibleSize)
{
    const Bytes key = Frame(1, 10), predicted = Frame(0, 10), sound = Frame(3, 700'000);
    const Bytes fullHd = Frame(1, 10, 1920, 1080), large = Frame(0, 1'036'779);
    // The key frame of some devices.
    const Bytes deviceKey = Frame(11, 10), deviceFullHd = Frame(11, 10, 1920, 1080);
    const struct {
        const char* name;
        Bytes stream;
        std::vector<Bytes> frames;
    } cases[] = {
        {"no video before a key frame", Message(predicted) + Message(sound) + Message(key), {sound, key}},
        {"a device's key frame begins the video",
         Message(predicted) + Message(deviceKey) + Message(predicted),
         {deviceKey, predicted}},
        {"a device's key frame sets the limit", Message(deviceFullHd) + Message(large), {deviceFullHd, large}},
        {"a prefix", Message(Bytes(3, 0xFF) + key, "16:03"), {key}},
        {"a prefix beyond the body", Message(key, "16:FFFF") + Message(key), {key}},
        {"bytes behind a frame",
         Message(key + predicted) + Message(Bytes(5, 1)) + Message(predicted),
         {key, predicted}},
        {"a start inside a frame", Message(FrameHeader(1, 99)) + Message(key), {key}},
        {"an unknown kind", Message(key) + Message(Frame(12, 10)), {key}},
        {"the limit of the picture", Message(fullHd) + Message(large) + Message(Frame(0, 1'036'780)), {fullHd, large}},
        {"the limit of a small picture", Message(key) + Message(Frame(0, 614'380)), {key}},
        {"the limit of a still", Message(Frame(4, 4'147'180)), {}},
        {"sound whose size wraps", Message(FrameHeader(3, 0xFFFFFFF0) + Bytes(64)) + Message(key), {key}},
        {"an enciphered payload", Message(key, "15:01") + Message(key, "9:FFFF") + Message(predicted), {}},
        {"an enciphered middle",
         Message(FrameHeader(1, 4)) + Message(Bytes(4), "15:01") + Message(Bytes(4, 7)) + Message(key),
         {key}},
        {"an empty message takes the rest along", Message({}) + Message(key), {}},
        {"so does an endless one", Wire("0:A0 11:F0FFFF7F") + Message(key), {}},
    };
    const GX_LIB::QuietOutput quiet;
    for (const auto& test : cases)
        EXPECT_TRUE(Reassembled(test.stream) == test.frames) << test.name;
}

TEST(TalkAudio, IsReadInBothFormsUnlessItIsShorterThanItSays)
{
    const KXPtr<CPacket> headed = ParseTalkAudio(Wire("0:000001F00A020200 8:1122", 10));
    ASSERT_TRUE(headed);
    EXPECT_TRUE(headed->IsAudioFrame());
    EXPECT_EQ(headed->GetMediaType(), kCodecG711U);
    EXPECT_EQ(headed->GetSampleRate(), 8000);
    EXPECT_EQ(Copy(headed->Payload()), (Bytes{0x11, 0x22}));
    EXPECT_EQ(Copy(ParseTalkAudio(Frame(3, 5))->Frame()), Frame(3, 5));

    for (const Bytes& cut : {Wire("0:000001F00E020300", 10), Wire("0:000001F0", 5), FrameHeader(3, 1), Bytes(2)})
        EXPECT_FALSE(ParseTalkAudio(cut));
}

} // namespace
