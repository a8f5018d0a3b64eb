/*
 * Records made-up packets into AVI files and checks them from outside, with ffmpeg and ffprobe, or
 * byte by byte at fixed offsets of the header and index. A second recording to m_path replaces the
 * first, so Sound and NumberAt speak of the latest one. Some tests copy the file before Close to
 * see what a writer that stopped midway would leave. Others go below the usual path, building the
 * writer with a small limit or using the muxer CAVIconv directly.
 */
#include "KXRecord/writer/AviFileW.h"
#include "Recording.h"
#include "kxbase/KXWriteGate.h"
#include "support/Clip.h"
#include "support/FreeSpace.h"
#include "support/Process.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class AviWriter : public testing::Test {
protected:
    // Decoded to 16-bit samples, so one second at 8000 Hz is 16000 bytes, the number the tests
    // expect.
    std::string Sound() const { return test::Run("ffmpeg -v error -i " + m_path + " -vn -f s16le -"); }

    uint32_t NumberAt(size_t offset) const { return ByteReader(test::ReadBytes(m_path)).Seek(offset).U32(); }

    test::TempFolder m_folder;
    const std::string m_path = m_folder.Path("a.avi");
    test::Recorder m_recorder{"avi"};
};

// Video first where the times are equal.
test::Packets Interleaved(test::Packets video, const test::Packets& audio)
{
    video.insert(video.end(), audio.begin(), audio.end());
    std::stable_sort(video.begin(), video.end(),
                     [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
    return video;
}

TEST_F(AviWriter, FfmpegDecodesTheSamePicturesAndSound)
{
    const test::Packets tone = test::TonePackets(kCodecG711A);
    test::WriteText(m_folder.Path("tone"), test::Payloads(tone));
    const std::string sound = test::Run("ffmpeg -v error -f alaw -ar 8000 -i " + m_folder.Path("tone") + " -f s16le -");

    for (const auto& [codec, name] : {std::pair{kCodecH264, "h264"}, {kCodecH265, "hevc"}, {kCodecJpeg, "mjpeg"}}) {
        SCOPED_TRACE(name);
        const std::string clip = test::TestClip(codec);
        const test::Packets video = test::VideoPackets(clip);
        // Payloads of odd length are where a reader may look for the next chunk one byte off, so
        // one has to be among the pictures.
        ASSERT_TRUE(std::any_of(video.begin(), video.end(), [](const auto& p) { return p->GetPayloadLength() % 2; }));
        m_recorder.Record(m_path, Interleaved(video, tone));

        // Frames declared and frames read agree at 30. The sound is 8000 samples in 25 packets,
        // each of 320 samples or 40 ms.
        EXPECT_EQ(test::Probe(m_path, "stream=codec_name,nb_frames,nb_read_packets"),
                  name + std::string(",30,30\npcm_s16le,8000,25"));
        EXPECT_EQ(test::FrameMd5(m_path), test::FrameMd5(clip));
        // Compared inside EXPECT_TRUE, so a mismatch does not print the sound's bytes.
        EXPECT_TRUE(Sound() == sound);
    }
}

// A writer that dies leaves what it has written; the copy is that file.
TEST_F(AviWriter, AFileWhoseWriterDiedPlaysUpToItsLastSecond)
{
    constexpr int kFrames = 150;
    constexpr int kFramesPerSecond = 25;
    constexpr size_t kSoundBytesPerSecond = 16000;
    const std::string copy = m_folder.Path("copy.avi");
    for (const auto& [codec, name] : {std::pair(kCodecH264, "h264"), std::pair(kCodecH265, "hevc")}) {
        SCOPED_TRACE(name);
        test::Recorder recorder("avi");
        ASSERT_EQ(recorder.Open(m_path), kOk);
        const test::Packets video = test::VideoPackets(test::TestClip(codec, 160, 120, kFrames));
        ASSERT_EQ(recorder.Write(Interleaved(video, test::TonePackets(kCodecG711A, kFrames / kFramesPerSecond))), kOk);
        // The recorder is still open here, so the copy holds the file as it is before Close
        // finishes it.
        test::WriteBytes(copy, test::ReadBytes(m_path));

        EXPECT_EQ(test::Probe(copy, "format=format_name"), "avi");
        EXPECT_EQ(test::Probe(copy, "stream=codec_name,r_frame_rate"), name + std::string(",25/1\npcm_s16le,0/0"));
        const int pictures = std::stoi(test::Run("ffprobe -v error -count_frames -select_streams v -of csv=p=0 "
                                                 "-show_entries stream=nb_read_frames " +
                                                 copy));
        EXPECT_GE(pictures, kFrames - kFramesPerSecond - 1);
        EXPECT_LE(pictures, kFrames);
        const size_t sound = test::Run("ffmpeg -v error -i " + copy + " -vn -f s16le -").size();
        // At most one second and a tenth may be lost: 5 * 16000 - 1600 = 78400 bytes of the 96000.
        EXPECT_GE(sound, (kFrames / kFramesPerSecond - 1) * kSoundBytesPerSecond - kSoundBytesPerSecond / 10);
    }
}

// Each frame at its time, the missing ones as empty slots, and silence where the sound was missing.
TEST_F(AviWriter, KeepsPicturesAndSoundTogetherAcrossAnOutage)
{
    constexpr int kFrames = 100;
    constexpr uint32_t kOutageMs = 10'000;
    constexpr double kFrameSeconds = 0.04;
    test::Packets video = test::VideoPackets(test::TestClip(kCodecH264, 160, 120, kFrames));
    test::Packets sound = test::TonePackets(kCodecG711A, 4);
    // Picture 50 is 2 seconds in. Pictures and sound from there on move by the same 10 seconds, so
    // both have the same gap.
    const CKXTime outage = video[kFrames / 2]->GetTime();
    for (test::Packets* packets : {&video, &sound}) {
        for (const KXPtr<CPacket>& packet : *packets) {
            CKXTime time = packet->GetTime();
            if (!(time < outage)) {
                time.AddMilliseconds(kOutageMs);
                packet->ReplaceTime(time);
            }
        }
    }
    m_recorder.Record(m_path, Interleaved(video, sound));

    // 99 * 0.04 + 10 + 0.04 = 14 seconds, where the last term is the last picture's own duration.
    const double recorded = (kFrames - 1) * kFrameSeconds + kOutageMs / 1000.0 + kFrameSeconds;
    constexpr double kSoundBytesPerSecond = 16000;
    const double videoSeconds = std::stod(test::Probe(m_path, "stream=duration -select_streams v"));
    EXPECT_NEAR(videoSeconds, recorded, kFrameSeconds);
    EXPECT_NEAR(Sound().size() / kSoundBytesPerSecond, videoSeconds, 2 * kFrameSeconds);
    // Averaged over the gap the rate would be about 7 a second; the empty slots keep it at 25.
    EXPECT_EQ(test::Probe(m_path, "stream=r_frame_rate").substr(0, 5), "25/1\n");
}

// Long enough that a rate cut to whole frames would put the last picture seconds away from its sound.
TEST_F(AviWriter, KeepsAFractionalFrameRateBothWhileRecordingAndOnceClosed)
{
    // At 12.5 a second 1200 frames last 96 seconds; cut to 12 they would last 100.
    constexpr int kFrames = 1200;
    const std::string copy = m_folder.Path("copy.avi");
    for (const auto& [framesPerSecond, rate, ffprobeRate] :
         {std::tuple(29.97, 29'970u, "30000/1001"), std::tuple(12.5, 12'500u, "25/2")}) {
        SCOPED_TRACE(ffprobeRate);
        test::Packets packets;
        for (int number = 0; number < kFrames; ++number) {
            KXPtr<CPacket> packet = test::NumberedFrame(number % 10, 16);
            CKXTime time = test::ClipStart();
            // Worked out from the frame number, so the rounding to whole milliseconds does not add
            // up.
            time.AddMilliseconds(uint32_t(std::lround(number * 1000 / framesPerSecond)));
            packet->ReplaceTime(time);
            packet->SetFrameRate(float(framesPerSecond));
            packets.push_back(packet);
        }
        test::Recorder recorder("avi");
        ASSERT_EQ(recorder.Open(m_path), kOk);
        ASSERT_EQ(recorder.Write(packets), kOk);
        test::WriteBytes(copy, test::ReadBytes(m_path));
        ASSERT_EQ(recorder->Close(), kOk);

        for (const std::string& file : {copy, m_path}) {
            EXPECT_EQ(test::Probe(file, "stream=r_frame_rate"), ffprobeRate) << file;
            EXPECT_EQ(ByteReader(test::ReadBytes(file)).Seek(128).U32(), 1000u);
            // Rate over scale is the frame rate, 29970 / 1000 = 29.97, which ffprobe names as the
            // near 30000/1001.
            EXPECT_EQ(ByteReader(test::ReadBytes(file)).Seek(132).U32(), rate);
        }
        EXPECT_NEAR(std::stod(test::Probe(m_path, "stream=duration")), kFrames / framesPerSecond, 0.01);
    }
}

TEST_F(AviWriter, KeepsAllOfG726AndOfLongAudioFramesAndLeavesOutAac)
{
    const test::Packets video = test::VideoPackets(test::TestClip(kCodecH264));
    m_recorder.Record(m_path, Interleaved(video, test::TonePackets(kCodecG726)));
    EXPECT_EQ(Sound().size(), 16000u);
    EXPECT_NEAR(test::Pitch(Sound()), 1000, 20);

    const std::string second = test::Payloads(test::TonePackets(kCodecG711U));
    // A whole second in a single packet must come out as long as the same second in many.
    m_recorder.Record(m_path, {video[0], KX_CreateAudioPacket(kCodecG711U, AsBytes(second)), video[1]});
    EXPECT_EQ(Sound().size(), 16000u);

    m_recorder.Record(m_path, Interleaved(video, test::TonePackets(kCodecAac)));
    EXPECT_EQ(test::Probe(m_path, "stream=codec_name"), "h264");
}

TEST_F(AviWriter, RefusesAStreamOfSoundAlone)
{
    ASSERT_EQ(m_recorder.Open(m_path), kOk);
    EXPECT_EQ(m_recorder.Write(test::TonePackets(kCodecG711A, 3)), kNotSupported);
}

TEST_F(AviWriter, LaysTheFileOutAsOtherReadersOfItExpect)
{
    const test::Packets packets = test::NumberedFrames(8, 13);
    for (const KXPtr<CPacket>& packet : packets)
        packet->SetFrameRate(29.97f);
    test::WriteText(m_path + ".idx", "of an earlier recording");
    m_recorder.Record(m_path, packets);

    // 2048 bytes of header and three chunks of 8 + 101 bytes end at 2375. One byte of filler lets
    // the index start at 2376.
    constexpr size_t kChunksEnd = 2048 + 3 * (8 + 101);
    const std::string file = test::ReadText(m_path);
    ASSERT_EQ(file.size(), kChunksEnd + 1 + 8 + 3 * 16 + 16);
    EXPECT_EQ(NumberAt(4), kChunksEnd + 1 + 3 * 16);
    EXPECT_EQ(NumberAt(16), 192u);
    EXPECT_EQ(NumberAt(132), 29'970u);
    EXPECT_EQ(file.substr(212, 4), "JUNK");
    // The header list ends at 12 + 8 + 192 = 212, where JUNK begins, and 212 + 8 + 1816 = 2036
    // leaves 8 bytes for the list header before movi at 2044.
    EXPECT_EQ(NumberAt(216), 1816u);
    EXPECT_EQ(file.substr(2044, 8), "movi00dc");
    EXPECT_EQ(file.substr(kChunksEnd, 25), std::string("0idx1\x30\0\0\0"
                                                       "00dc\x10\0\0\0\4\0\0\0\x65\0\0\0",
                                                       25));
    EXPECT_THAT(m_folder.Files(), ElementsAre("a.avi"));
}

// As the control's check does: a file that is there already may be written only if the control made it.
std::optional<std::string> RefuseWhatExists(const std::string& path, KXFileKind)
{
    // An empty optional means no. The recording itself is a new file and passes, while the .idx
    // that lies there is refused.
    return os::FileExists(path) ? std::nullopt : std::optional(path);
}

TEST_F(AviWriter, LeavesAnIndexBesideItsPathThatItMayNotWrite)
{
    constexpr char kTheirs[] = "someone else's";
    test::WriteText(m_path + ".idx", kTheirs);
    KX_SetWriteCheck(&RefuseWhatExists);
    m_recorder.Record(m_path, test::NumberedFrames(0, 13));
    // The check was set by a free function, not on the recorder, so it has to be taken off again.
    KX_SetWriteCheck(nullptr);
    EXPECT_EQ(test::ReadText(m_path + ".idx"), kTheirs);
    EXPECT_EQ(test::Probe(m_path, "stream=nb_frames"), "13");
}

TEST_F(AviWriter, AShortPartKeepsItsRateAndALongOneHasItMeasured)
{
    const test::Packets packets = test::NumberedFrames(0, 40);
    for (size_t i = 0; i < packets.size(); ++i)
        packets[i]->SetFrameRate(i < 10 ? 15 : 25);
    m_recorder.Open(m_path, 0, 0, KXNaming::Numbered);
    ASSERT_EQ(m_recorder.Write(packets), kOk);
    m_recorder->Close();
    // The rate changes at frame 10, so the first part has ten frames and keeps the 15 it was told.
    // The second gets a measured 10 although its frames say 25.
    EXPECT_EQ(NumberAt(132), 15'000u);
    EXPECT_EQ(ByteReader(test::ReadBytes(m_folder.Path("a_2.avi"))).Seek(132).U32(), 10'000u);
}

TEST_F(AviWriter, StartsAPartBeforeOffsetsOverflowEvenWithoutNames)
{
    test::Recorder recorder(KXMake<CKXAviFileW>(4000));
    recorder.Open(m_folder.Path("my_film.avi"), 0, 0, KXNaming::None);
    ASSERT_EQ(recorder.Write(test::NumberedFrames(0, 50)), kOk);
    recorder->Close();
    // The parts need different names even with naming off, so _2 and _3 are added, and the name's
    // own underscore stays.
    EXPECT_THAT(recorder.closed, ElementsAre("my_film.avi part", "my_film_2.avi part", "my_film_3.avi end"));
}

TEST_F(AviWriter, StopsWhileThereIsStillRoomToFinishTheFile)
{
    const test::Packets video = test::VideoPackets(test::TestClip(kCodecH264));
    m_recorder.Open(m_path);
    ASSERT_EQ(m_recorder.Write(video), kOk);
    // Lives to the end of the test, so Close has to finish the file with this little room too.
    const test::FreeSpace space(299);
    EXPECT_EQ(m_recorder.Write(video), kDiskFull);
    EXPECT_EQ(m_recorder->Close(), kOk);
    EXPECT_EQ(test::FrameMd5(m_path).size(), 30u);
}

TEST_F(AviWriter, ASpilledIndexIsJoinedInOrder)
{
    constexpr uint32_t kFrames = CAVIconv::kHeldEntries + 5;
    const KXPtr<CPacket> frame = test::NumberedFrame(0, 6);
    CAVIconv muxer;
    ASSERT_EQ(muxer.Open(test::LocalPath(m_path)), kOk);
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(muxer.WriteFrame(frame->Frame(), i * 40), kOk);
    ASSERT_EQ(muxer.Close(), kOk);
    // 4,800,000 bytes are 300,000 entries of 16. The last five were still held in memory, and
    // joining must put them after these.
    EXPECT_EQ(test::ReadBytes(m_path + ".idx").size(), 4'800'000u);

    const std::vector<uint8_t> file = test::ReadBytes(m_path);
    ByteReader index(file);
    ASSERT_EQ(index.Seek(2048 + kFrames * 14).Text(4), "idx1");
    ASSERT_EQ(index.U32(), kFrames * 16);
    // A 6-byte payload makes a chunk of 14, so entry 1 has the offset 4 + 14 = 18. An entry out of
    // order breaks the row.
    for (uint32_t i = 0; i < kFrames; ++i)
        ASSERT_EQ(index.Sub(16).Skip(8).U32(), 4 + i * 14);
    EXPECT_EQ(index.Remaining(), 16u);
}

} // namespace
