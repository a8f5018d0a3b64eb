#include "KXMedia/KXMediaDesc.h"

#include "KXMedia/KXAudio.h"
#include "KXMedia/ParameterSets.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/Packets.h"

#include <gtest/gtest.h>

namespace {

const std::string kStartCode("\0\0\0\1", 4);

// Blanks are for the reader; the last byte is filled up with zeros.
std::string Bits(std::string digits)
{
    std::erase(digits, ' ');
    digits.resize((digits.size() + 7) / 8 * 8, '0');
    std::string bytes;
    for (size_t at = 0; at < digits.size(); at += 8)
        bytes += char(std::stoi(digits.substr(at, 8), nullptr, 2));
    return bytes;
}

std::string OneFrame(const std::string& size, const std::string& encoding, const std::string& extension)
{
    return test::Clip("-f lavfi -i color=s=" + size + " -frames:v 1 " + encoding, extension);
}

KXPtr<CPacket> KeyFrame(int codec, const std::string& payload)
{
    return CPacket::Create(kFrameKey, codec, AsBytes(payload));
}

void ExpectSizeOfFfprobe(const std::string& path)
{
    const auto head = KX_CreateVideoHead(KeyFrame(path.ends_with("h264") ? 1 : 2, test::ReadText(path)).Get());
    ASSERT_TRUE(head && head->IsComplete());
    EXPECT_EQ(std::to_string(head->Width()) + "," + std::to_string(head->Height()),
              test::Probe(path, "stream=width,height"));
}

std::string ParamSets(const CKXVideoHead& head, uint32_t flags = 0)
{
    std::vector<uint8_t> bytes(size_t(head.GetLength(flags)));
    EXPECT_EQ(head.CopyParamSets(bytes.data(), flags), int(bytes.size()));
    return std::string(AsText(bytes));
}

// The unit of a stream that begins with this byte, with its start code.
std::string Unit(const std::string& stream, char header)
{
    const size_t start = stream.find(kStartCode + header);
    return stream.substr(start, stream.find(kStartCode, start + 1) - start);
}

TEST(ParameterSets, H264SizesEqualFfprobes)
{
    for (const char* encoding : {"-profile:v baseline", "-flags +ildct", "-pix_fmt yuv422p", "-pix_fmt yuv444p"}) {
        SCOPED_TRACE(encoding);
        ExpectSizeOfFfprobe(OneFrame("202x116", encoding, "h264"));
    }
}

TEST(ParameterSets, H265SizesEqualFfprobes)
{
    for (const char* encoding :
         {"", ":temporal-layers=1:scaling-list=default", " -pix_fmt yuv422p", " -pix_fmt yuv444p"}) {
        SCOPED_TRACE(encoding);
        ExpectSizeOfFfprobe(OneFrame("202x118", std::string("-x265-params log-level=error") + encoding, "hevc"));
    }
}

TEST(ParameterSets, ScalingListsAreSteppedOver)
{
    // The encoder puts no lists into an SPS, so they are spliced in: behind the flag that ends the set's fifth byte.
    std::string stream = test::ReadText(OneFrame("202x116", "-profile:v high -pix_fmt yuv420p", "h264"));
    const size_t flagByte = stream.find(kStartCode + '\x67') + 8;
    ASSERT_EQ(stream.at(flagByte), '\xAC');
    const std::string small = "1 010" + std::string(15, '1');
    const std::string useDefault = "1 000010001";
    const std::string large = "1 010 011" + std::string(62, '1');
    stream.replace(flagByte, 1, "\xAD" + Bits(small + useDefault + useDefault + "000" + large + "0"));

    const test::TempFolder folder;
    test::WriteText(folder.Path("lists.h264"), stream);
    ASSERT_EQ(test::Probe(folder.Path("lists.h264"), "stream=width,height"), "202,116");
    ExpectSizeOfFfprobe(folder.Path("lists.h264"));
}

TEST(ParameterSets, ImpossibleSizesAndCodesFail)
{
    // Baseline, with a picture order cycle of two entries.
    const auto parse = [](const std::string& width, const std::string& cropping) {
        const std::string start = "01000010 11000000 00011110 1 1 010 0 1 1 011 010 011 010 0";
        return KX_ParseH264Sps(AsBytes(Bits(start + width + "010 1 1" + cropping)));
    };
    const auto sound = parse("010", "1 1 010 1 011");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->width, 30);
    EXPECT_EQ(sound->height, 28);
    EXPECT_EQ(sound->profile, 0x1EC042u);

    EXPECT_FALSE(parse("010", "1 000010001 1 1 1")) << "cropped to nothing";
    EXPECT_FALSE(parse("000000000000 1000000000000", "0")) << "65536 wide";
    EXPECT_FALSE(parse("00000000 00000000 00000000 00000000 1 00000000 00000000 00000000 00000010", "0"))
        << "32 leading zeros";
    EXPECT_FALSE(parse("010", "1")) << "cut short";
}

TEST(VideoHead, CopiesItsSetsInTheOrderThatDecodersNeed)
{
    const std::string vps = kStartCode + "\x40\x01vps";
    const std::string sps = Unit(test::ReadText(test::TestClip(kCodecH265)), '\x42');
    const std::string pps = kStartCode + "\x44\x01pps";
    const auto head = KX_CreateVideoHead(KeyFrame(kCodecH265, pps + sps + vps + kStartCode + "\x26\x01slice").Get());
    ASSERT_TRUE(head);
    EXPECT_EQ(ParamSets(*head), vps + sps + pps);
    EXPECT_EQ(ParamSets(*head, 0x100), vps + pps);
    EXPECT_EQ(ParamSets(*head, 0x600), sps);

    EXPECT_EQ(head->SetParamSet(AsBytes("\x42\x01 short")), kBadData);
    EXPECT_EQ(head->SetParamSet(AsBytes("\x26\x01slice")), kFailed);
    EXPECT_EQ(ParamSets(*head), vps + sps + pps);
    EXPECT_EQ(head->Width(), 160);
}

TEST(MediaDesc, RebuildsAHeadOnlyWhenTheStreamChanges)
{
    const test::Packets small = test::VideoPackets(test::TestClip(kCodecH264));
    const test::Packets large = test::VideoPackets(test::TestClip(kCodecH264, 202, 118, 12));
    const auto desc = CKXMediaDesc::Create(CKXMediaDesc::kNetwork);
    desc->Update(small[1].Get());
    EXPECT_FALSE(desc->video);

    desc->Update(small[0].Get());
    const CKXVideoHead* first = desc->video.get();
    desc->Update(small[10].Get());
    desc->Update(large[1].Get());
    desc->Update(KX_CreateAudioPacket(kCodecAac, {}, 16000).Get());
    EXPECT_EQ(desc->video.get(), first);

    const auto before = desc->Clone();
    EXPECT_TRUE(before->video->Equals(first));
    desc->Update(large[0].Get());
    desc->Update(KX_CreateAudioPacket(kCodecG711U, {}).Get());
    EXPECT_EQ(desc->video->Width(), 202);
    EXPECT_EQ(desc->audio->codec, kCodecG711U);
    EXPECT_FALSE(before->video->Equals(desc->video.get()));
    EXPECT_EQ(before->audio->sampleRate, 16000);

    desc->SetAudioCodec(kCodecAac);
    EXPECT_FALSE(desc->audio);
}

} // namespace
