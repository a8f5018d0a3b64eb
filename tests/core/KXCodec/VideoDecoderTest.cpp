/*
 * Feeds H.264 and H.265 packets to the video decoder and checks the pictures, the packets that
 * come with them, the shared memory budget, the choice of threads and release at awkward moments.
 * Most tests use Decoding, which collects frames from the callback; Feed waits until the pool has
 * taken a packet, and Frames waits until the earlier ones are decoded. The release tests call the
 * decoder directly instead, so that work is still under way when the last reference goes.
 */
#include "Decoding.h"
#include "KXCodec/VideoDecoderFFMPEG.h"
#include "kxbase/KXThread.h"
#include "support/Clip.h"
#include "support/Crowd.h"

#include <algorithm>
#include <list>

namespace {

// The sums keep the order of the frames, so comparing two lists also checks the order of output.
std::vector<std::string> Md5s(const std::vector<CKXFrame>& frames)
{
    std::vector<std::string> sums;
    for (const CKXFrame& frame : frames)
        sums.push_back(PictureMd5(*frame.picture));
    return sums;
}

// The packet has no payload. Its copied time is the mark by which a test can tell which frame it
// was made for.
KXPtr<CPacket> SmartPacketFor(const CPacket& frame)
{
    KXPtr<CPacket> packet = CPacket::Create(kFrameSmart, kCodecSmart, {});
    packet->SetTime(frame.GetTime());
    return packet;
}

TEST(VideoDecoder, PlanesEqualFfmpegsAcrossChangesOfSizeAndCodec)
{
    Decoding decoder;
    std::vector<std::string> expected;
    // JPEG is left out: its decoding is not bit-exact, and FFmpeg's differs from one processor to another.
    for (int codec : {kCodecH264, kCodecH265}) {
        // One decoder takes all four clips without being reset, so it must follow each change by
        // itself. Each codec contributes 42 pictures, 12 of them at 202 by 118.
        for (const std::string& clip : {test::TestClip(codec), test::TestClip(codec, 202, 118, 12)}) {
            decoder.Feed(test::VideoPackets(clip));
            const std::vector<std::string> sums = test::FrameMd5(clip);
            expected.insert(expected.end(), sums.begin(), sums.end());
        }
    }
    ASSERT_EQ(expected.size(), 2u * 42);
    EXPECT_EQ(Md5s(decoder.Frames()), expected);
}

TEST(VideoDecoder, EachPictureKeepsItsOwnPacketsAfterACorruptPacketAndAFlush)
{
    const std::string clip = test::TestClip(kCodecH264);
    const test::Packets packets = test::VideoPackets(clip);
    const std::vector<std::string> sums = test::FrameMd5(clip);
    const auto corrupt = CPacket::Create(kFramePredicted, kCodecH264, AsBytes("no start code in here"));

    Decoding decoder(3);
    for (size_t index = 0; index < packets.size(); ++index) {
        if (index == 4) {
            // The corrupt packet has a smart packet of its own. It must not end up with the next
            // good picture, which the comparison of times below would show.
            decoder.Feed(SmartPacketFor(*corrupt));
            decoder.Feed(corrupt);
        }
        if (index == 10) {
            // Waits until all that was fed has been decoded, so the flush does not race with
            // packets still on their way.
            decoder.Frames();
            EXPECT_EQ(decoder->Flush(), kOk);
        }
        decoder.Feed(SmartPacketFor(*packets[index]));
        decoder.Feed(packets[index]);
    }

    // The corrupt packet gives no picture; threads hold none back for the flush to throw away.
    const std::vector<CKXFrame> frames = decoder.Frames();
    EXPECT_EQ(frames.size(), packets.size());
    for (const CKXFrame& frame : frames) {
        // The picture is traced to its source by the identity of the packet, not by its position
        // in the output. A packet from outside the list would give an index past the end, and
        // sums.at would throw.
        const auto index = size_t(std::find(packets.begin(), packets.end(), frame.packet) - packets.begin());
        EXPECT_EQ(PictureMd5(*frame.picture), sums.at(index)) << index;
        EXPECT_EQ(frame.smartPacket->GetTime(), frame.packet->GetTime()) << index;
    }
}

TEST(VideoDecoder, StartsAtAKeyFrameAndHoldsASmartPacketForAFrameThatIsShown)
{
    const test::Packets packets = test::VideoPackets(test::TestClip(kCodecH264));
    const KXPtr<CPacket> smart = SmartPacketFor(*packets[0]);
    Decoding decoder;
    EXPECT_EQ(decoder->Decode(nullptr, true), kBadArgument);
    EXPECT_EQ(decoder->Decode(CPacket::Create(kFrameAudio, kCodecAac, {}).Get(), true), kNotSupported);
    // Packet 9 gives no picture, because decoding has not reached a key frame yet. Packet 10
    // starts the output but is not shown, so the smart packet passes it by and goes to packet 11;
    // packet 12 then has none. FlushHeld in between does not throw the smart packet away.
    decoder.Feed(packets[9]);
    decoder.Feed(smart);
    EXPECT_EQ(decoder->FlushHeld(), kOk);
    decoder.Feed(packets[10], false);
    decoder.Feed(packets[11]);
    decoder.Feed(packets[12]);

    const std::vector<CKXFrame> frames = decoder.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(frames[0].display || frames[0].smartPacket);
    EXPECT_TRUE(frames[1].display && frames[1].smartPacket == smart);
    EXPECT_FALSE(frames[2].smartPacket);
}

// The budget holds 32 pictures of 1920 x 1080, and counts what is decoded, whatever a frame's header says.
TEST(VideoDecoder, TheBudgetCountsThePicturesThatTheDecoderMakes)
{
    // The budget is 32 * 1920 * 1080 = 66,355,200 pixels and a picture here has 4096 * 2160 =
    // 8,847,360. Seven take 61,931,520; an eighth would bring the sum to 70,778,880.
    constexpr int kRoomFor4K = 7;
    const KXPtr<CPacket> large = test::VideoPackets(test::TestClip(kCodecH264, 4096, 2160, 1))[0];
    // The header now claims 160 by 120. If the budget went by it, the eighth decoder would be let
    // in.
    large->SetWidth(160);
    large->SetHeight(120);
    std::list<Decoding> decoders(kRoomFor4K);
    for (Decoding& decoder : decoders) {
        decoder.Feed(large);
        // Each decoder must have made its picture before the next is fed, so that the room is
        // really taken when the late one comes.
        ASSERT_EQ(decoder.Frames().size(), 1u);
    }
    Decoding late;
    late.Feed(large);
    EXPECT_TRUE(late.Frames().empty());
    EXPECT_TRUE(late->AwaitsRoom());
    EXPECT_FALSE(decoders.back()->AwaitsRoom());

    // A stream that grows without a key frame is counted by its pictures.
    Decoding growing;
    growing.Feed(test::VideoPackets(test::TestClip(kCodecH264))[0]);
    // The large frame's data is sent again under a header that calls it a predicted frame. The
    // small first picture still fits, but the large one is refused although no key frame announced
    // it.
    const KXPtr<CPacket> grown = CPacket::FromFrame(large->Frame());
    grown->InitHeader(kFramePredicted);
    growing.Feed(grown);
    EXPECT_EQ(growing.Frames().size(), 1u);
    EXPECT_TRUE(growing->AwaitsRoom());

    // Dropping one decoder frees its share, and the same packet then decodes. A decoder that was
    // refused can thus go on without being made anew.
    decoders.pop_back();
    late.Feed(large);
    EXPECT_EQ(late.Frames().size(), 1u);
    EXPECT_FALSE(late->AwaitsRoom());
}

TEST(VideoDecoder, MayBeReleasedWhileItOpensAndDecodes)
{
    const KXPtr<CPacket> keyFrame = test::VideoPackets(test::TestClip(kCodecH265))[0];
    Decoding survivor;
    for (int round = 0; round < 50; ++round) {
        Decoding doomed(2);
        // Nothing waits for this decode, so the decoder may be released at the end of the round
        // with the work at any stage. The survivor is fed in each round and must give all 50
        // pictures, which shows that the shared pool keeps running.
        doomed->Decode(keyFrame.Get(), true);
        survivor.Feed(keyFrame);
    }
    EXPECT_EQ(survivor.Frames().size(), 50u);
}

// A subscriber may release the decoder in its callback while more pictures come, and others come and go meanwhile.
TEST(VideoDecoder, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const test::Packets packets = test::VideoPackets(test::TestClip(kCodecH264));
    // Taken before any decoder exists, so that the check after each round can tell whether their
    // threads have ended.
    const int threadsBefore = CKXThread::GetCount();
    test::Crowd<IKXDecoderVideo>{
        .rounds = 45,
        .make =
            [](int) {
                KXPtr<IKXDecoderVideo> decoder = Make<IKXDecoderVideo>();
                // With threads it holds pictures back, which then come one after another.
                decoder->SetThreadCount(4);
                return decoder;
            },
        // Each packet is taken until the first picture comes, which takes several with threads; the rest may replace
        // each other while the actor holds the worker.
        .feed =
            [&](IKXDecoderVideo& decoder, const test::Actor<IKXDecoderVideo>& actor) {
                for (const KXPtr<CPacket>& packet : packets) {
                    decoder.Decode(packet.Get(), true);
                    while (decoder.IsBusy() && actor.calls == 0)
                        std::this_thread::yield();
                }
            },
        .check = [&](int round) { ASSERT_TRUE(test::ThreadsEndTo(threadsBefore)) << "round " << round; }}
        .Run();
}

// Its user may let it go as it is told that the decoder has room, while the packet that made room is yet to decode.
TEST(VideoDecoder, MayBeReleasedWhenItTellsThatItHasRoom)
{
    struct User {
        void OnReady(void*, KXEvent, void*, intptr_t)
        {
            // The callback may run while the test is still inside Decode. Holding it here until
            // isFed is set keeps the reference alive until that call has returned.
            while (!isFed)
                std::this_thread::yield();
            // Only the first call releases the decoder; a later one would just be counted, and the
            // last check of the round would find it.
            if (calls == 0)
                decoder.Reset();
            ++calls;
        }
        KXPtr<IKXDecoderVideo> decoder = Make<IKXDecoderVideo>();
        std::atomic<bool> isFed = false;
        std::atomic<int> calls = 0;
    };
    constexpr int kRounds = 20;
    const KXPtr<CPacket> keyFrame = test::VideoPackets(test::TestClip(kCodecH264))[0];
    const test::Watchdog watchdog;
    const int threadsBefore = CKXThread::GetCount();
    for (int round = 0; round < kRounds; ++round) {
        User user;
        // A plain pointer is used because the callback resets user.decoder on another thread. It
        // stays valid up to the line that sets isFed and must not be used after it.
        IKXDecoderVideo* const decoder = user.decoder.Get();
        decoder->SetReadyCallback(&user, KXCallback<&User::OnReady>);
        decoder->Decode(keyFrame.Get(), true);
        user.isFed = true;
        ASSERT_TRUE(test::WaitFor([&] { return user.calls == 1; })) << "round " << round;
        ASSERT_TRUE(test::ThreadsEndTo(threadsBefore)) << "round " << round;
        // The count is checked again once the threads have ended, when a second call that came
        // late would have been counted too.
        ASSERT_EQ(user.calls, 1) << "round " << round;
    }
}

TEST(VideoDecoder, ChoosesThreadsFromSizeAndRate)
{
    // Codec, size and rate all matter: 1920 by 1080 at 35 gives one thread for H.264 but two for
    // H.265, and 3840 by 2160 goes from 1 to 3 to 8 as the rate rises from 3 to 7 to 25. The 8
    // passed below is no upper limit, since 4000 by 3000 gives 10.
    const std::pair<VideoDecoderSettings, int> cases[] = {
        {{kCodecH264, 704, 576, 25, 1}, 1},    {{kCodecH264, 704, 576, 50, 1}, 3},
        {{kCodecH264, 704, 576, 50, 0}, 1},    {{kCodecH264, 1280, 720, 25, 1}, 2},
        {{kCodecH264, 1920, 1080, 35, 0}, 1},  {{kCodecH265, 1920, 1080, 35, 0}, 2},
        {{kCodecH264, 2560, 1440, 25, 0}, 4},  {{kCodecH264, 3840, 2160, 25, 1}, 8},
        {{kCodecH264, 3840, 2160, 3, 1}, 1},   {{kCodecH264, 3840, 2160, 7, 1}, 3},
        {{kCodecH265, 4000, 3000, 25, 1}, 10}, {{kCodecH265, 4000, 3000, 5, 1}, 9},
    };
    for (const auto& [settings, threads] : cases)
        EXPECT_EQ(AutomaticThreadCount(settings, 8), threads) << settings.width << " at " << settings.frameRate;
}

} // namespace
