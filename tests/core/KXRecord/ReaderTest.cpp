/*
 * Writes files, plays them through the reader and compares the numbers of the frames that come
 * back. The fixture subscribes to the reader and opens it paused; Play resumes it, waits for the
 * next end of file, pauses it and takes what OnEvent has gathered on the reader's thread. Seeks,
 * growing files, older headers, unfinished AVIs and descriptions are tested on top of that. The
 * last tests use readers of their own, without the pause before opening, to see what happens when
 * subscribers or other threads pause, close or release a reader while it hands out frames.
 */
#include "KXMedia/KXAudio.h"
#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXMediaDesc.h"
#include "KXRecord/reader/KvrScan.h"
#include "Recording.h"
#include "kxbase/ByteWriter.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXThread.h"
#include "os/File.h"
#include "support/Crowd.h"
#include "support/Wait.h"

namespace {

using Numbers = std::vector<int>;
using test::Frames;
using test::NumberedFrames;

// The end is left out and the numbers in before come first: Range(30, 50, {20}) is 20, then 30 to
// 49.
Numbers Range(int first, int end, Numbers before = {})
{
    for (int number = first; number < end; ++number)
        before.push_back(number);
    return before;
}

CKXTime After(CKXTime time, uint32_t seconds)
{
    time.AddMilliseconds(seconds * 1000);
    return time;
}

class Reader : public testing::Test {
protected:
    // Lets go of the reader while the fields that OnEvent fills are still there. m_packets is
    // declared after m_stream and would otherwise be destroyed before it.
    ~Reader() override { m_stream.Reset(); }

    std::string Url(const std::string& format) const
    {
        // The filename comes last, so Open can add further keys right behind it.
        return "filer://local/type=rec&format=" + format + "&filename=" + test::LocalPath(m_path);
    }

    // Paused.
    int Open(const std::string& format, const std::string& keys = "")
    {
        m_stream = KXCast<IKXStream>(KXRecord_CreateInterface("IKXStreamFileR", Url(format).c_str()));
        // Subscribed and paused before the file is opened, so no frame is missed and none comes
        // before the test asks for it.
        m_stream->Connect(this, KXCallback<&Reader::OnEvent>);
        m_stream->Pause();
        return m_stream->Open(CKXUrl(Url(format) + keys));
    }

    void OpenIndexed(const std::string& format)
    {
        ASSERT_EQ(Open(format), kOk);
        // The index is built while the reader is already open, so a test of lengths and positions
        // waits for it here. A failed ASSERT leaves only this helper, and the calling test goes
        // on.
        ASSERT_TRUE(test::WaitFor([&] { return m_stream->IsIndexed(); }));
    }

    // Reads up to the next end, and pauses again.
    test::Packets Play()
    {
        // Taken before the reader resumes, since the end may come before the wait begins.
        const int ends = m_ends;
        m_stream->Resume();
        EXPECT_TRUE(test::WaitFor([&] { return m_ends > ends; }));
        // The packets have no lock. They may be taken once the pause has returned, because no
        // frame is being handed out from then on.
        m_stream->Pause();
        return std::exchange(m_packets, {});
    }

    Numbers PlayNumbers()
    {
        Numbers numbers;
        // The last byte of the payload carries the frame's number, which works for the small
        // numbers used here.
        for (const KXPtr<CPacket>& packet : Play())
            numbers.push_back(packet->Payload().back());
        return numbers;
    }

    void Append(std::string_view bytes)
    {
        os::File file;
        // Update mode keeps what is there, and the bytes go behind the present end, also while a
        // reader has the file open.
        ASSERT_TRUE(file.Open(test::LocalPath(m_path), os::File::Mode::Update));
        ASSERT_TRUE(file.Seek(file.Size()) && file.Write(AsBytes(bytes)));
    }

    void ExpectSeeksInFiftyFrames(const CKXTime& start)
    {
        // Expects an indexed file with frames 0 to 49, ten to the second from start on and a key
        // frame at every tenth. Leaves the reader at the end of the file, in forward direction.
        uint64_t length = 0;
        m_stream->GetLength(length);
        EXPECT_EQ(length, 50u);
        EXPECT_EQ(PlayNumbers(), Range(0, 50));

        EXPECT_EQ(m_stream->Seek(After(start, 2)), 2);
        const test::Packets packets = Play();
        // Two seconds in is frame 20, which leaves 30 frames.
        ASSERT_EQ(packets.size(), 30u);
        EXPECT_EQ(packets[0]->GetTime(), After(start, 2));
        // A position goes back to the key frame before it and the call returns where it landed: 37
        // gives 30.
        EXPECT_EQ(m_stream->SeekPosition(37), 30);
        EXPECT_EQ(PlayNumbers(), Range(30, 50));
        // A quarter of 50 lies between frames 12 and 13, and the key frame before that is 10.
        EXPECT_EQ(m_stream->SeekRatio(0.25f), kOk);
        EXPECT_EQ(PlayNumbers(), Range(10, 50));
        EXPECT_EQ(m_stream->SeekPosition(51), kFailed);

        // Backwards only key frames are handed out, beginning with the last one, as the time asked
        // for lies far behind the end.
        m_stream->SetDirection(-1, 1);
        m_stream->Seek(After(start, 99));
        EXPECT_EQ(PlayNumbers(), (Numbers{40, 30, 20, 10, 0}));
        // Having run back to the start, the reader plays forward from frame 0 without another
        // seek.
        m_stream->SetDirection(1, 1);
        EXPECT_EQ(PlayNumbers(), Range(0, 50));
    }

    CKXFileDesc Describe(const std::string& format) const
    {
        CKXFileDescList files;
        files.Add(std::make_unique<CKXFileDesc>());
        files.GetHead()->m_uri = Url(format);
        KX_DescribeLocalFiles(files);
        // Returns a copy, since the list and the description that it owns end with this call.
        return *files.GetHead();
    }

    test::TempFolder m_folder;
    // The name holds characters that also separate the parts of a URL, so opening by URL tests
    // that it is read whole.
    const std::string m_path = m_folder.Path("a@b & c");
    KXPtr<IKXStream> m_stream;
    // Counted on the reader's thread and watched from the test's.
    std::atomic<int> m_ends = 0;

private:
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        // Whatever is not an end is taken for a packet. It is retained, so that it stays alive
        // after the call.
        if (code == KXEvent::EndOfFile)
            ++m_ends;
        else
            m_packets.push_back(KXRetain(static_cast<CPacket*>(data)));
    }

    test::Packets m_packets;
};

TEST_F(Reader, SeeksInAFileWithGarbageAndACutTail)
{
    // The length is given because the bytes begin with zeros, at which a plain C string would end.
    const std::string falseHeader("\0\0\1\xE1\xFF\xFF\xFF\x7F", 8);
    // Zeros come first, then a header that no frame follows and garbage between frames 24 and 25,
    // and finally 60 bytes of frame 50. That cut frame must not count, so the file still plays as
    // fifty.
    test::WriteText(m_path, std::string(100, '\0') + Frames(NumberedFrames(0, 25)) + falseHeader + "garbage and more" +
                                Frames(NumberedFrames(25, 50)) + Frames(NumberedFrames(50, 51)).substr(0, 60));
    OpenIndexed("kvr");
    ExpectSeeksInFiftyFrames(test::ClipStart());
}

TEST(KvrScan, FindsAStartCodeThatStraddlesTheEndOfABlock)
{
    constexpr size_t kBlock = 64;
    const test::TempFolder folder;
    const std::string frame = Frames(NumberedFrames(0, 1));
    // The start code has four bytes. With 62 bytes of garbage it lies half in each of two blocks,
    // with 63 just its first byte is in the first block, and with 81 it lies well inside the
    // second.
    for (const size_t garbage : {kBlock - 2, kBlock - 1, kBlock + 17}) {
        test::WriteText(folder.Path("scan.kvr"), std::string(garbage, '\xAA') + frame);
        const std::atomic<bool> cancelled = false;
        CFileWindow file(kBlock, cancelled);
        ASSERT_TRUE(file.Open(test::LocalPath(folder.Path("scan.kvr"))));
        uint64_t offset = 0;
        // Every header is accepted here, so the first start code found decides. The offset goes in
        // as the place to begin and comes out as the start of the frame.
        const std::optional<KvrHeader> header = FindFrameStart(file, offset, file.Size(), [](auto&) { return true; });
        ASSERT_TRUE(header) << garbage;
        EXPECT_EQ(offset, garbage);
        EXPECT_EQ(header->payloadLength, frame.size() - kFrameHeaderSize);
    }
}

TEST_F(Reader, SeeksInAnAvi)
{
    test::Recorder("avi").Record(m_path, NumberedFrames(0, 50));
    OpenIndexed("avi");
    // Frames read from an AVI are timed from the beginning of 2000, not from the time that they
    // were recorded with.
    ExpectSeeksInFiftyFrames(CKXTime::FromFields(2000, 1, 1));
}

TEST_F(Reader, ReportsTheEndOnceAndFollowsAFileThatGrows)
{
    // The file first ends with ten bytes of frame 50, too few to be played or counted.
    const std::string more = Frames(NumberedFrames(50, 55));
    test::WriteText(m_path, Frames(NumberedFrames(0, 50)) + more.substr(0, 10));
    OpenIndexed("kvr");
    ExpectSeeksInFiftyFrames(test::ClipStart());

    const int ends = m_ends;
    m_stream->Resume();
    // Now 60 bytes of frame 50 are there, still not all of it, so the reader that resumed at the
    // end has nothing to hand out and must not report the same end again.
    Append(more.substr(10, 50));
    EXPECT_TRUE(test::Stays([&] { return m_ends == ends; }));
    m_stream->Pause();
    Append(more.substr(60));
    // The rest completes frames 50 to 54. They play from where the reader stood, and a new end
    // follows.
    EXPECT_EQ(PlayNumbers(), Range(50, 55));
}

TEST_F(Reader, ATimeBetweenKeyFramesTakesTheLaterAndKindNineFollowsItsKeyFrame)
{
    test::Packets packets = NumberedFrames(0, 50);
    // Frame 10 is no longer a key frame, so one second in, the next place to start is frame 20.
    packets[10]->InitHeader(kFramePredicted);
    packets[30]->InitHeader(kFrameDevice9);
    test::WriteText(m_path, Frames(packets));

    ASSERT_EQ(Open("kvr"), kOk);
    m_stream->Seek(After(test::ClipStart(), 1));
    EXPECT_EQ(PlayNumbers(), Range(20, 50));
    m_stream->Seek(After(test::ClipStart(), 3));
    // Frame 30 cannot be shown without its key frame, so 20 is handed out before it and 21 to 29
    // are skipped.
    EXPECT_EQ(PlayNumbers(), Range(30, 50, {20}));

    // An index gives just the frames needed to show that one, and then reading stops: 23 takes 20
    // to 23, and 31 takes 20, 30 and 31.
    for (const auto& [frame, expected] : {std::pair{23, Range(20, 24)}, {31, Numbers{20, 30, 31}}}) {
        ASSERT_EQ(m_stream->SeekIndex(frame), kOk);
        Numbers numbers;
        for (KXPtr<CPacket> packet; m_stream->ReadPacket(packet) == kOk;)
            numbers.push_back(packet->Payload().back());
        EXPECT_EQ(numbers, expected);
    }
}

TEST_F(Reader, EndsAfterTheRangeOfItsUrlAndRefusesTinyFiles)
{
    const std::string frames = Frames(NumberedFrames(0, 50));
    test::WriteText(m_path, frames);
    ASSERT_EQ(Open("kvr", "&from=20240305T100000Z&len=1"), kOk);
    EXPECT_EQ(PlayNumbers(), Range(0, 30));

    // Closed before the file is written anew under the same path.
    m_stream->Close();
    // The limit lies between these two sizes: 1024 bytes are refused and one more is enough to
    // open.
    test::WriteText(m_path, frames.substr(0, 1024));
    EXPECT_EQ(Open("kvr"), kFileNotOpened);
    test::WriteText(m_path, frames.substr(0, 1025));
    EXPECT_EQ(Open("kvr"), kOk);
}

TEST_F(Reader, IndexesAndHandsOutOlderHeadersAsTheyAre)
{
    // With headers of 16, 8 and 8 bytes, three payloads of 600 make a file of 1832 bytes, more
    // than the 1024 that are refused as too small.
    const std::string payload(600, 'x');
    ByteWriter file;
    file.U32BE(0x1FD).U8(0).U8(25).U8(80).U8(60).U32(test::ClipStart().GetPacked()).U32(600).Text(payload);
    file.U32BE(0x1F0).U8(14).U8(2).U16(600).Text(payload);
    file.U32BE(0x1FC).U32(600).Text(payload);
    test::WriteBytes(m_path, file.View());
    OpenIndexed("kvr");

    uint64_t length = 0;
    m_stream->GetLength(length);
    // Three packets are played but the length is two, so not every packet counts as a frame.
    EXPECT_EQ(length, 2u);
    const test::Packets packets = Play();
    ASSERT_EQ(packets.size(), 3u);
    // The last packet is its eight bytes of header and 600 of payload, just as they stand in the
    // file.
    EXPECT_EQ(AsText({packets[2]->GetData(), 608}), AsText(file.View().last(608)));
    // The header holds the width in units of eight pixels: 80 stands for 640.
    EXPECT_EQ(Describe("kvr").m_width, 640);
}

TEST_F(Reader, GivesBackWhatWasWrittenIntoAnAvi)
{
    for (int codec : {kCodecH264, kCodecH265}) {
        test::Packets written = test::VideoPackets(test::TestClip(codec));
        // One packet of sound goes between the first and the second frame, to check that the order
        // survives.
        written.insert(written.begin() + 1, KX_CreateAudioPacket(kCodecPcm, AsBytes("soundof8")));
        test::Recorder("avi").Record(m_path, written);
        OpenIndexed("avi");
        KXPtr<CKXMediaDesc> desc;
        // The file is indexed but nothing has been played, and there is no description of the
        // media until packets have gone through.
        EXPECT_EQ(m_stream->GetMediaDesc(desc), kWrongState);

        const test::Packets read = Play();
        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < read.size(); ++i) {
            // All but the time.
            written[i]->ReplaceTime(read[i]->GetTime());
            EXPECT_TRUE(Frames({read[i]}) == Frames({written[i]})) << i;
        }
        ASSERT_EQ(m_stream->GetMediaDesc(desc), kOk);
        EXPECT_EQ(desc->video->Width(), 160);
        EXPECT_EQ(desc->audio->codec, kCodecPcm);
        KXPtr<CPacket> head;
        m_stream->GetHeadPacket(head);
        // The sound at index 1 moves the video along by one, so index 21 is video frame 20.
        EXPECT_EQ(head, read[21]);
        m_stream->Close();
    }
}

TEST_F(Reader, PlaysAnAviThatWasNeverFinished)
{
    test::Recorder recorder("avi");
    // This recorder is not closed and stays alive until the test ends, so the reader meets the AVI
    // as it is in the middle of a recording.
    recorder.Open(m_path);
    recorder.Write(NumberedFrames(0, 20));
    OpenIndexed("avi");
    uint64_t length = 0;
    m_stream->GetLength(length);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(PlayNumbers(), Range(0, 20));
    EXPECT_EQ(m_stream->SeekPosition(13), 10);
    EXPECT_EQ(PlayNumbers(), Range(10, 20));
    m_stream->Close();

    // The first of each pair is the codec that the description must give, the second the clip that
    // is written: single JPEG pictures are described as MJPEG.
    for (const auto& [codec, clip] : {std::pair(kCodecH265, kCodecH265), std::pair(kCodecMjpeg, kCodecJpeg)}) {
        test::Recorder unfinished("avi");
        unfinished.Open(m_path);
        unfinished.Write(test::VideoPackets(test::TestClip(clip)));
        const CKXFileDesc file = Describe("avi");
        EXPECT_EQ((Numbers{file.m_videoCodec, file.m_frameRate, file.m_width}), (Numbers{codec, 25, 160}));
        EXPECT_EQ(file.m_end, CKXTime::FromFields(2000, 1, 1, 0, 0, 1));
    }
}

TEST_F(Reader, DescribesFilesWithoutPlayingThem)
{
    const test::Packets packets = NumberedFrames(0, 35, 9000);
    // Frame 34 lies 3.4 seconds in. A kvr file ends at exactly that time, while the end of an AVI
    // is given in whole seconds, three after its start.
    const struct {
        const char* format;
        CKXTime start;
        CKXTime end;
    } cases[] = {{"kvr", test::ClipStart(), packets.back()->GetTime()},
                 {"avi", CKXTime::FromFields(2000, 1, 1), CKXTime::FromFields(2000, 1, 1, 0, 0, 3)}};
    for (const auto& sample : cases) {
        test::Recorder(sample.format).Record(m_path, packets);
        const CKXFileDesc file = Describe(sample.format);
        EXPECT_EQ(file.m_len, test::ReadBytes(m_path).size());
        EXPECT_EQ(file.m_start, sample.start);
        EXPECT_EQ(file.m_end, sample.end);
        EXPECT_EQ((Numbers{file.m_videoCodec, file.m_frameRate, file.m_width, file.m_height}),
                  (Numbers{1, 10, 640, 480}));
    }
}

} // namespace

// What a subscriber does to the reader in its first call, besides leaving, subscribing another or releasing it.
enum class InCall { Pause, Seek, AskAnotherThread, Close, Reopen, Count };

// The reader's thread emits its frames with no lock held: a subscriber may pause, seek, close or release the reader
// as it is given one, or wait for another thread that asks the reader something.
TEST_F(Reader, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    test::WriteText(m_path, Frames(NumberedFrames(0, 50)));
    // Counted before any reader exists, so that each round can wait for the number to fall back to
    // this.
    const int threadsBefore = CKXThread::GetCount();
    test::Crowd<IKXStream>{
        .rounds = 3 * int(InCall::Count) * 4,
        .make = [&](int) { return KXCast<IKXStream>(KXRecord_CreateInterface("IKXStreamFileR", Url("kvr").c_str())); },
        .start = [&](IKXStream& reader, int) { ASSERT_EQ(reader.Open(CKXUrl(Url("kvr"))), kOk); },
        .inCall =
            [&](IKXStream& reader, int round) {
                // An action stays for three rounds in a row: rounds 0 to 2 pause, 3 to 5 seek, 12
                // to 14 reopen, and round 15 pauses again. The sixty rounds go through all five
                // actions four times.
                switch (InCall(round / 3 % int(InCall::Count))) {
                case InCall::Pause: reader.Pause(); break;
                case InCall::Seek:
                    reader.SeekRatio(0.5f);
                    reader.SetDirection(-1, 1);
                    break;
                case InCall::AskAnotherThread: {
                    // The call waits for a thread that asks the reader. If frames were handed out
                    // under a lock that these questions need, the join would not return.
                    std::thread asking([&] {
                        uint64_t length = 0;
                        KXPtr<CPacket> head;
                        reader.GetLength(length);
                        reader.GetHeadPacket(head);
                        reader.SeekRatio(0);
                    });
                    asking.join();
                    break;
                }
                case InCall::Close: reader.Close(); break;
                case InCall::Reopen:
                    // This runs on the reader's own thread, so closing must not wait for that
                    // thread to end.
                    reader.Close();
                    EXPECT_EQ(reader.Open(CKXUrl(Url("kvr"))), kOk);
                    break;
                // Not an action, and the remainder above cannot reach it.
                case InCall::Count: break;
                }
            },
        // The last reference may have gone on the reader's own thread, which ends a moment later.
        .check = [&](int round) { ASSERT_TRUE(test::ThreadsEndTo(threadsBefore)) << "round " << round; }}
        .Run();
}

// A subscriber that tells whether it is in a call.
struct InsideCount {
    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        if (code == KXEvent::EndOfFile)
            ++ends;
        if (code != KXEvent::PacketReceived)
            return;
        isInside = true;
        // Long enough for a pause that does not wait to be seen.
        for (int turn = 0; turn < 100; ++turn)
            std::this_thread::yield();
        // Counted while the flag is still set: the test wakes by this count and can so pause in
        // the middle of the call.
        ++calls;
        isInside = false;
    }

    std::atomic<bool> isInside = false;
    std::atomic<int> calls = 0;
    std::atomic<int> ends = 0;
};

TEST_F(Reader, APauseFromAnotherThreadReturnsOnlyOnceNoFrameIsBeingHandedOut)
{
    test::WriteText(m_path, Frames(NumberedFrames(0, 50)));
    const test::Watchdog watchdog;
    InsideCount count;
    const KXPtr<IKXStream> reader = KXCast<IKXStream>(KXRecord_CreateInterface("IKXStreamFileR", Url("kvr").c_str()));
    reader->Connect(&count, KXCallback<&InsideCount::OnEvent>);
    ASSERT_EQ(reader->Open(CKXUrl(Url("kvr"))), kOk);
    for (int turn = 0; turn < 200; ++turn) {
        // Both counts are taken before the reader resumes, so that a call made at once is not
        // missed.
        const int calls = count.calls;
        const int ends = count.ends;
        reader->Resume();
        // A turn that begins behind the last frame brings an end and no call, so either of the two
        // will do.
        ASSERT_TRUE(test::WaitFor([&] { return count.calls > calls || count.ends > ends; }));
        reader->Pause();
        ASSERT_FALSE(count.isInside) << "turn " << turn;
        const int paused = count.calls;
        // Gives the reader's thread the chance to hand out another frame, which the count would
        // then show.
        for (int wait = 0; wait < 100; ++wait)
            std::this_thread::yield();
        ASSERT_EQ(count.calls, paused) << "turn " << turn;
        // Back to the start, or the following turns would have no frames to pause in.
        if (count.ends > ends)
            reader->SeekRatio(0);
    }
    reader->Close();
    reader->Disconnect(&count, KXCallback<&InsideCount::OnEvent>);
}

// A subscriber that closes the reader in its first call, and says when it is about to.
struct Closer {
    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        // Only packets are counted, and only the first one closes the reader.
        if (code != KXEvent::PacketReceived || calls++ != 0)
            return;
        // Set before the close, so that the test's thread wakes and closes the reader at about the
        // same time.
        isClosing = true;
        reader->Close();
    }

    // Not owned: the test holds the reader and keeps it longer than this.
    IKXStream* reader = nullptr;
    std::atomic<int> calls = 0;
    std::atomic<bool> isClosing = false;
};

TEST_F(Reader, ClosesFromItsOwnCallbackAndFromAnotherThreadAtOnce)
{
    test::WriteText(m_path, Frames(NumberedFrames(0, 50)));
    const test::Watchdog watchdog;
    for (int round = 0; round < 20; ++round) {
        const KXPtr<IKXStream> reader =
            KXCast<IKXStream>(KXRecord_CreateInterface("IKXStreamFileR", Url("kvr").c_str()));
        Closer closer{.reader = reader.Get()};
        reader->Connect(&closer, KXCallback<&Closer::OnEvent>);
        ASSERT_EQ(reader->Open(CKXUrl(Url("kvr"))), kOk);
        ASSERT_TRUE(test::WaitFor([&] { return closer.isClosing.load(); })) << "round " << round;
        reader->Close();
        reader->Disconnect(&closer, KXCallback<&Closer::OnEvent>);
        // After the close from within the first call, no second frame may have come.
        ASSERT_EQ(closer.calls, 1) << "round " << round;
        // Two closes at once must leave the reader in a state from which it opens again.
        ASSERT_EQ(reader->Open(CKXUrl(Url("kvr"))), kOk) << "round " << round;
        reader->Close();
    }
}
