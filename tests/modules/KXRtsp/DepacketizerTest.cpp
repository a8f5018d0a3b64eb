#include "Viewer.h"

#include "KXRtsp/RtpSocket.h"
#include "kxbase/ByteWriter.h"
#include "support/Process.h"

#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;

// One track, fed by hand. Its numbers start just below their wrap.
class Track {
public:
    explicit Track(std::vector<std::string_view> section, const std::string& url = "rtsp://cam/")
    {
        EXPECT_EQ(m_track.Init(section, url, url, [this](const auto& frame) { frames.push_back(frame); }), 0);
    }

    void Send(const std::string& payload, bool marker = false, std::optional<uint16_t> extension = {})
    {
        ByteWriter packet;
        packet.U8(extension ? 0x90 : 0x80)
            .U8(marker << 7 | payloadType)
            .U16BE(m_sequence++)
            .U32BE(m_timestamp)
            .U32BE(ssrc);
        if (extension)
            packet.U16BE(*extension).U16BE(0);
        m_track.OnRtpPacket(packet.Text(payload).View());
    }

    // As H.264 fragments, of which one may be lost. The last ends the frame, unless more are to come.
    void SendInThree(char nalHeader, int lost = -1, bool endsFrame = true)
    {
        for (int part = 0; part < 3; ++part) {
            const char flags = char(part == 0 ? 0x80 : part == 2 ? 0x40 : 0);
            part == lost ? Lose()
                         : Send({0x7C, char(flags | (nalHeader & 0x1F)), char('a' + part)}, part == 2 && endsFrame);
        }
    }

    void Lose() { ++m_sequence; }
    void Next() { m_timestamp += 3600; }
    void Finish() { m_track.Media().Finish(); }

    std::string Kinds() const
    {
        std::string kinds;
        for (const auto& frame : frames)
            kinds += std::to_string(frame->GetKind());
        return kinds;
    }

    // "d" for each damaged frame, "." for each whole one.
    std::string Damage() const
    {
        std::string damage;
        for (const auto& frame : frames)
            damage += frame->IsDamaged() ? 'd' : '.';
        return damage;
    }

    test::Packets frames;
    uint32_t ssrc = 7;
    uint8_t payloadType = 96;

private:
    CRTPSocket m_track;
    uint16_t m_sequence = 0xFFFE;
    uint32_t m_timestamp = 0xFFFFF000;
};

// 16 by 16 pixels.
const std::string kSps = "\x67\x42\x00\x0A\xFB\xC8"s;
const std::vector<std::string_view> kH264 = {
    "m=video 0 RTP/AVP 96", "a=rtpmap:96 H264/90000",
    "a=fmtp:96 packetization-mode=1; sprop-parameter-sets=Z0IACvvI,aM44gA==", "a=KXFrame:VI=1;PB=2;codec=17"};
constexpr char kIdr = 0x65;
constexpr char kSlice = 0x61;

// What came of a picture goes to the decoder, marked, and so do the pictures after it. A picture that lost the start
// of its only slice has nothing that can be read. Where the lost packet ended a picture, the next may have lost its
// start too.
TEST(RtpH264, KeepsWhatCameOfAPictureThatLostAFragmentAndThePicturesAfterIt)
{
    const std::tuple<int, const char*, const char*, std::string> cases[] = {{0, "10010", ".....", ""},
                                                                            {1, "100010", "..d...",
                                                                             "\x61"
                                                                             "a"},
                                                                            {2, "100010", "..dd..",
                                                                             "\x61"
                                                                             "ab"}};
    for (const auto& [lost, kinds, damage, kept] : cases) {
        Track track(kH264);
        const std::pair<char, int> pictures[] = {{kIdr, -1},   {kSlice, -1}, {kSlice, lost},
                                                 {kSlice, -1}, {kIdr, -1},   {kSlice, -1}};
        for (const auto& [header, gap] : pictures) {
            track.SendInThree(header, gap);
            track.Next();
        }
        track.Finish();
        EXPECT_EQ(track.Kinds(), kinds) << lost;
        EXPECT_EQ(track.Damage(), damage) << lost;
        if (!kept.empty()) {
            EXPECT_EQ(AsText(track.frames.at(2)->Payload()), "\0\0\0\1"s + kept) << lost;
        }
    }
}

// Both fields of an interlaced frame under one time stamp: the first is IDR, the second refers to it.
TEST(RtpH264, AFramePairingAnIdrFieldWithAnotherIsAKeyFrame)
{
    const std::string delimiter = "\x09\xF0";
    for (const std::string& between : {""s, delimiter}) {
        Track track(kH264);
        for (const std::string& unit : {delimiter, "\x65"s + "top", between, "\x41"s + "bottom"}) {
            if (!unit.empty())
                track.Send(unit);
        }
        track.Next();
        track.Send("\x41"s + "next");
        track.Finish();
        EXPECT_EQ(track.Kinds(), "10") << between.size();
        const std::string_view key = AsText(track.frames.at(0)->Payload());
        EXPECT_THAT(key, testing::EndsWith("\0\0\0\1\x65"s + "top" + (between.empty() ? "" : "\0\0\0\1"s + delimiter) +
                                           "\0\0\0\1\x41"s + "bottom"));
    }
}

// The start of the first slice is lost just where the time stamp changes, where no gap in the numbers shows it.
TEST(RtpH264, DropsTheRestOfAUnitWhoseStartWasLost)
{
    Track track(kH264);
    track.SendInThree(kIdr, 0, false);
    track.SendInThree(kIdr);
    track.Finish();
    ASSERT_EQ(track.Kinds(), "1");
    EXPECT_THAT(AsText(track.frames[0]->Payload()), testing::EndsWith("\x38\x80\0\0\0\1\x65"s + "abc"));

    // Of a picture of two slices, the one that came is kept.
    Track twoSlices(kH264);
    const std::pair<char, int> pictures[] = {{kIdr, -1}, {kSlice, 0}, {kSlice, -1}, {kIdr, -1}};
    for (int index = 0; index < 4; ++index) {
        const auto [header, lost] = pictures[index];
        twoSlices.SendInThree(header, lost, index != 1);
        if (index == 1)
            twoSlices.SendInThree(header);
        twoSlices.Next();
    }
    twoSlices.Finish();
    EXPECT_EQ(twoSlices.Kinds(), "1001");
    EXPECT_EQ(twoSlices.Damage(), ".d..");
    EXPECT_EQ(AsText(twoSlices.frames.at(1)->Payload()), "\0\0\0\1\x61"s + "abc");
}

TEST(RtpH264, KeepsTheSlicesThatCameOfAKeyPictureBehindTheParameterSetsItLacks)
{
    Track track(kH264);
    track.SendInThree(kIdr, 1, false);
    track.SendInThree(kIdr);
    track.Finish();
    EXPECT_EQ(track.Kinds(), "1");
    EXPECT_EQ(track.Damage(), "d");
    EXPECT_EQ(AsText(track.frames.at(0)->Payload()),
              "\0\0\0\1"s + kSps + "\0\0\0\1\x68\xCE\x38\x80\0\0\0\1\x65"s + "a\0\0\0\1\x65"s + "abc");
}

TEST(RtpH264, KeepsTimeAcrossTheWrapAndFillsTheHeader)
{
    Track track(kH264, "rtsp://cam/playback?starttime=2024_03_05_10_00_00&endtime=x");
    track.SendInThree(kIdr);
    for (uint16_t mark : {1, 2, 3}) {
        track.Next();
        track.Send("\x61p", false, mark);
    }
    track.Finish();
    ASSERT_EQ(track.Kinds(), "19100");
    const CPacket& key = *track.frames[0];
    EXPECT_EQ(AsText(key.Payload()), "\0\0\0\1"s + kSps + "\0\0\0\1\x68\xCE\x38\x80\0\0\0\1\x65"s + "abc");
    EXPECT_EQ(std::tuple(key.GetMediaType(), key.GetWidth(), key.GetHeight(), key.GetFrameRate()),
              std::tuple(17, 16, 16, 25));
    // A frame carries the time of the next.
    EXPECT_EQ(CKXTime::DiffMilliseconds(track.frames[3]->GetTime(), test::ClipStart()), 160);
}

TEST(RtpH264, RefusesWhatIsMalformedForeignOrEndless)
{
    const std::function<void(Track&)> spoilers[] = {[](Track& track) { track.Send("\x7C"); },
                                                    [](Track& track) { track.Send("\x1Amtap"); },
                                                    [](Track& track) { ++track.ssrc, track.Send("\x65x"); },
                                                    [](Track& track) {
                                                        for (int i = 0; i < 300; ++i)
                                                            track.Send(std::string(60000, kIdr));
                                                    }};
    for (const auto& spoil : spoilers) {
        Track track(kH264);
        track.Send("\x65x");
        spoil(track);
        track.Finish();
        EXPECT_EQ(track.Kinds(), "");
    }
}

TEST(RtpAac, MakesOneAdtsFrameOfEachUnit)
{
    Track track({"m=audio 0 RTP/AVP 96", "a=rtpmap:96 MPEG4-GENERIC/48000/2", "a=fmtp:96 SizeLength=13; config=1190"});
    track.Send("\0\x20\0\x10\0\x08"s + "aab");
    track.Next();
    track.Send("\0\x10\0\x50"s + "short");
    track.Next();
    track.Send("\xFF\xFF"s + "no headers");
    track.Finish();
    EXPECT_EQ(test::Payloads(track.frames),
              "\xFF\xF1\x4C\x80\x01\x3F\xFC"s + "aa" + "\xFF\xF1\x4C\x80\x01\x1F\xFC" + "b");
    EXPECT_EQ(track.frames.at(0)->GetSampleRate(), 48000);
}

TEST(RtpSection, NamesEncodingsInAnyCaseAndDecodesByItsFirstPayloadType)
{
    Track aac({"m=audio 0 RTP/AVP 96", "a=rtpmap:96 mpeg4-generic/16000/1", "a=fmtp:96 sizelength=13;config=1408"});
    aac.Send("\0\x10\0\x08"s + "a");
    aac.Finish();
    ASSERT_EQ(aac.frames.size(), 1u);
    EXPECT_EQ(std::pair(aac.frames[0]->GetMediaType(), aac.frames[0]->GetSampleRate()),
              std::pair(int(kCodecAac), 16000));

    Track video({"m=video 0 RTP/AVP 96", "a=rtpmap:96 h264/90000", "a=fmtp:96 sprop-parameter-sets=Z0IACvvI,aM44gA=="});
    video.Send("\x65x");
    video.Finish();
    EXPECT_EQ(video.Kinds(), "1");

    Track sound({"m=audio 0 RTP/AVP 0 8", "a=rtpmap:0 PCMU/8000", "a=rtpmap:8 PCMA/8000"});
    for (const uint8_t type : {8, 0, 8, 0}) {
        sound.payloadType = type;
        sound.Send(std::to_string(type));
        sound.Next();
    }
    sound.Finish();
    EXPECT_EQ(test::Payloads(sound.frames), "00");
    EXPECT_EQ(sound.frames.at(0)->GetMediaType(), kCodecG711U);
}

// cjpeg scales the standard tables just as RTP does.
TEST(RtpJpeg, GeneratesTablesKeepsRestartMarkersAndDropsDamagedPictures)
{
    const test::TempFolder folder;
    const std::string source = folder.Path("source.jpg");
    test::Run("ffmpeg -v error -f lavfi -i testsrc2=s=64x48 -frames:v 1 -c:v ppm -f rawvideo - | "
              "cjpeg -quality 70 -sample 2x1 -restart 2B -outfile " +
              source);
    const std::string jpeg = test::ReadText(source);
    const std::string scan = jpeg.substr(jpeg.find("\xFF\xDA") + 14);
    const size_t size = scan.size() / 3 + 1;

    Track track({"m=video 0 RTP/AVP 96", "a=rtpmap:96 JPEG/90000"});
    for (int lost : {0, 1, 2, -1}) {
        for (int part = 0; part < 3; ++part) {
            ByteWriter payload;
            payload.U32BE(uint32_t(part * size))
                .U8(64)
                .U8(70)
                .U8(8)
                .U8(6)
                .U16BE(2)
                .U16BE(0xFFFF)
                .Text(scan.substr(part * size, size));
            part == lost ? track.Lose() : track.Send(std::string(AsText(payload.View())), part == 2);
        }
        track.Next();
    }
    track.Finish();
    EXPECT_EQ(DecodedMd5(track.frames, "mjpeg"), test::FrameMd5(source));
    EXPECT_EQ(track.Kinds(), "4");
}

TEST(RtpParser, ChecksLengths)
{
    const std::string head = "\x60\0\1\0\0\0\2\0\0\0\3"s;
    const std::tuple<std::string, int, const char*> cases[] = {{"\x80" + head, -4, ""},
                                                               {"\xA1" + head + "csrcab\0\2"s, 0, "ab"},
                                                               {"\xA0" + head + "ab\xFF", -4, ""},
                                                               {"\x90" + head + "\0\0\0\1wordab"s, 0, "ab"},
                                                               {"\x90" + head + "\0\0\0\2wordab"s, -15, ""}};
    for (const auto& [packet, result, payload] : cases) {
        CRTPParser parser;
        EXPECT_EQ(parser.Parse(AsBytes(packet)), result);
        EXPECT_EQ(AsText(parser.payload), payload);
    }
}

TEST(RtpPlayback, FindsTheStartInEachFormOfUrl)
{
    EXPECT_EQ(ParsePlaybackStart("rtsp://cam/tracks/1?starttime=20240305T100000Z"), test::ClipStart());
    const auto seconds = std::to_string(test::ClipStart().ToTimeT());
    EXPECT_EQ(ParsePlaybackStart("rtsp://box/c1/b" + seconds + "/e1999999999/replay/"), test::ClipStart());
    EXPECT_FALSE(ParsePlaybackStart("rtsp://cam/live?starttime=20240305T100000Z"));
}

} // namespace
