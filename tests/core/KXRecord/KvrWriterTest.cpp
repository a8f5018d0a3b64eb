/*
 * Records numbered frames into files and compares what lies on disk with the frames that were put
 * in. Packets go through the recorder to the writer, and the recorder notes one line for each part
 * that closes, the file's name with "part" or "end", so the tests read the splits from those lines
 * and the content from the files. The expected ranges rest on ten frames to the second and a key
 * frame at every tenth number. The last test does without the recorder and shares one writer among
 * subscribers.
 */
#include "Recording.h"
#include "support/Crowd.h"
#include "support/FreeSpace.h"

#include <gmock/gmock.h>

namespace {

using test::Frames;
using test::NumberedFrames;
using testing::ElementsAre;

class KvrWriter : public testing::Test {
protected:
    std::string Read(const std::string& name) const { return test::ReadText(m_folder.Path(name)); }

    // Declared before the recorder, so it is destroyed after it and outlives the writer that fills
    // it.
    test::TempFolder m_folder;
    test::Recorder m_recorder{"kvr"};
};

TEST_F(KvrWriter, SplitsBySizeAtKeyFramesAndLosesNothingWithinOneSecond)
{
    // Ten frames make 600,000 bytes and twenty make 1,200,000, so the limit of one megabyte is
    // passed within the second group, and the next key frame opens a new part.
    constexpr size_t kSize = 60'000;
    ASSERT_EQ(m_recorder.Open(m_folder.Path("new/cam_01_20240101T101010Z.kvr"), 1, 1), kOk);
    ASSERT_EQ(m_recorder.Write(NumberedFrames(7, 85, kSize)), kOk);
    ASSERT_EQ(m_recorder->Close(), kOk);

    // Frames 7 to 9 come before the first key frame and are dropped. The rest falls into 10 to 29,
    // 30 to 49, 50 to 69 and 70 to 84.
    ASSERT_EQ(m_recorder.closed.size(), 4u);
    // The parts follow each other within a second and their names carry the time: fewer files than
    // reports would mean that one part had overwritten another.
    EXPECT_EQ(m_folder.Files().size(), 4u);
    for (int part = 0; part < 4; ++part) {
        const std::string& report = m_recorder.closed[size_t(part)];
        EXPECT_THAT(report, testing::StartsWith("cam_01_20"));
        EXPECT_THAT(report, testing::EndsWith(part < 3 ? ".kvr part" : ".kvr end"));
        const int first = 10 + part * 20;
        EXPECT_TRUE(Read("new/" + report.substr(0, report.find(' '))) ==
                    Frames(NumberedFrames(first, std::min(first + 20, 85), kSize)));
    }
}

TEST_F(KvrWriter, SplitsByTimeIntoNumberedNames)
{
    m_recorder->SetNumberedNames(true);
    // With no limit of size and two seconds to a part, frames 20 and 40 each open a new file.
    m_recorder.Open(m_folder.Path("own.kvr"), 0, 2);
    ASSERT_EQ(m_recorder.Write(NumberedFrames(0, 60)), kOk);
    m_recorder->Close();
    EXPECT_THAT(m_recorder.closed, ElementsAre("own.kvr part", "own_1.kvr part", "own_2.kvr end"));
    EXPECT_EQ(Read("own.kvr"), Frames(NumberedFrames(0, 20)));
    EXPECT_EQ(Read("own_1.kvr") + Read("own_2.kvr"), Frames(NumberedFrames(20, 60)));
}

TEST_F(KvrWriter, ANewPictureSizeStartsAPartUnlessThereAreNoNames)
{
    const test::Packets packets = NumberedFrames(0, 30);
    // Frame 10 is a key frame, so the wider picture can start a part right there.
    for (size_t i = 10; i < packets.size(); ++i)
        packets[i]->SetWidth(1280);
    for (KXNaming naming : {KXNaming::Numbered, KXNaming::None}) {
        m_recorder.Open(m_folder.Path("a_1.kvr"), 0, 0, naming);
        EXPECT_EQ(m_recorder.Write(packets), kOk);
        m_recorder->Close();
    }
    // The first two lines come from the numbered round. Without names both sizes stay in a_1.kvr,
    // which the second round writes anew.
    EXPECT_THAT(m_recorder.closed, ElementsAre("a_1.kvr part", "a_2.kvr end", "a_1.kvr end"));

    // After a second a new part is due that has no name to go to, so the write fails, and the next
    // one finds the writer in the wrong state.
    m_recorder.Open(m_folder.Path("b.kvr"), 0, 1, KXNaming::None);
    EXPECT_EQ(m_recorder.Write(packets), kBadArgument);
    EXPECT_EQ(m_recorder.Write(packets), kWrongState);
}

TEST_F(KvrWriter, RecordsAStreamOfSoundAloneButWaitsForTheKeyFrameOfOneWithVideo)
{
    const test::Packets sound = test::TonePackets(kCodecG711A, 3);
    m_recorder.Record(m_folder.Path("sound.kvr"), sound);
    EXPECT_TRUE(Read("sound.kvr") == Frames(sound));
    EXPECT_THAT(m_recorder.closed, ElementsAre("sound.kvr end"));

    // Frame 5 is no key frame and the sound comes between it and frame 10. Both are dropped, since
    // a stream that has shown video is recorded from a key frame on.
    test::Packets mixed = NumberedFrames(5, 6);
    mixed.insert(mixed.end(), sound.begin(), sound.end());
    const test::Packets video = NumberedFrames(10, 12);
    mixed.insert(mixed.end(), video.begin(), video.end());
    m_recorder.Record(m_folder.Path("mixed.kvr"), mixed);
    EXPECT_TRUE(Read("mixed.kvr") == Frames(NumberedFrames(10, 12)));
}

TEST_F(KvrWriter, TellsWhyAFileCannotBeMade)
{
    // A plain file stands where the folder would have to be made.
    test::WriteText(m_folder.Path("file"), "");
    EXPECT_EQ(m_recorder.Open(m_folder.Path("file/a.kvr")), kFolderNotCreated);
    EXPECT_EQ(m_recorder.Open(m_folder.Path()), kFileNotOpened);
    EXPECT_EQ(m_recorder->Open("  "), kBadArgument);
    // Declared after the opens above, so those fail for their own reasons and not for want of
    // space.
    const test::FreeSpace space(299);
    EXPECT_EQ(m_recorder.Open(m_folder.Path("a.kvr")), kDiskFull);
    EXPECT_THAT(m_folder.Files(), ElementsAre("file"));
}

} // namespace

// A writer tells of each part that it closes on the thread that writes, and a subscriber may release it then, as the
// next part begins.
TEST_F(KvrWriter, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const test::Packets packets = NumberedFrames(0, 30);
    test::Crowd<IKXStreamFileW>{.rounds = 45,
                                .make =
                                    [](int) {
                                        return KXCast<IKXStreamFileW>(KXRecord_CreateInterface(
                                            "IKXStreamFileW", "filew://local/type=rec&format=kvr&pathname=x"));
                                    },
                                // A part a second.
                                .start =
                                    [&](IKXStreamFileW& writer, int round) {
                                        // Each round has a file of its own, whatever pathname the
                                        // writer was made with.
                                        const std::string path =
                                            test::LocalPath(m_folder.Path("round" + std::to_string(round) + ".kvr"));
                                        ASSERT_EQ(writer.Open(path.c_str(), 0, 1, KXNaming::Numbered), kOk);
                                    },
                                // The actor acts in a write, on this thread.
                                .drive =
                                    [&](IKXStreamFileW* writer, const std::atomic<bool>& hasActed) {
                                        // The write of frame 10, a key frame one second in, closes
                                        // the first part and so makes the first call. The frames
                                        // go round until the actor has had its turn.
                                        for (size_t packet = 0; !hasActed; packet = (packet + 1) % packets.size())
                                            writer->Write(packets[packet].Get());
                                    }}
        .Run();
}
