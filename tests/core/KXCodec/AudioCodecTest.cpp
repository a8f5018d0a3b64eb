/*
 * Decodes tones made by ffmpeg and compares length, pitch and bytes of the resulting 8000 Hz
 * samples with known values or with ffmpeg's own output. The codec is driven in two ways: Convert
 * returns the samples to the caller, while Decode queues a packet and delivers the sound to a
 * connected callback on the pool. Tests of the second way wait for IsBusy to turn false, and guard
 * what the callback writes with a mutex or an atomic. The last tests cover ConvertToPCM, which
 * takes a whole sound file as Base64.
 */
#include "Decoding.h"
#include "KXMedia/KXAudio.h"
#include "kxbase/KXBase64.h"
#include "kxbase/KXThread.h"
#include "support/Clip.h"
#include "support/Crowd.h"
#include "support/Process.h"

#include <filesystem>
#include <mutex>

namespace {

// The clip is one second of a 1000 Hz sine, which is where the expected pitch and the 8000 samples
// in the tests come from.
std::string Tone(int sampleRate, const std::string& encoding, const std::string& extension)
{
    return test::Clip("-f lavfi -i sine=f=1000:d=1:r=" + std::to_string(sampleRate) + " " + encoding, extension);
}

// Gives signed 16-bit mono at 8000 Hz, the same form that the codec delivers, so that byte counts
// can be compared directly.
std::string PcmByFfmpeg(const std::string& path)
{
    return test::Run("ffmpeg -v error -i " + test::Quote(path) + " -ar 8000 -ac 1 -f s16le -");
}

std::string Converted(IKXAudioCodec& codec, const test::Packets& packets)
{
    test::Packets results(packets.size());
    for (size_t index = 0; index < packets.size(); ++index) {
        // One refused packet empties the whole result, so a caller's check of length or pitch
        // fails instead of passing on part of the sound.
        if (codec.Convert(packets[index].Get(), results[index]) != kOk)
            return "";
        EXPECT_EQ(results[index]->GetMediaType(), kCodecPcm);
        EXPECT_EQ(results[index]->GetSampleRate(), 8000);
        EXPECT_EQ(results[index]->GetTime(), packets[index]->GetTime());
    }
    return test::Payloads(results);
}

// ADTS frames so many to a packet, under a header that always claims 8000 Hz.
test::Packets AacPackets(const std::string& path, int framesPerPacket)
{
    const std::vector<uint8_t> bytes = test::ReadBytes(path);
    // An ADTS header keeps the frame's length, header included, in 13 bits that start in its
    // fourth byte. Three bytes are read, the 5 bits below the length are shifted out and the mask
    // removes what is above it: 0x802EE0 >> 5 is 0x40177, and masked it is 0x177, or 375 bytes.
    const auto frameLength = [&](size_t at) { return ByteReader(bytes).Seek(at + 3).U24BE() >> 5 & 0x1FFF; };
    test::Packets packets;
    for (size_t at = 0, size = 0; at < bytes.size(); at += size) {
        size = 0;
        // The last packet may hold fewer frames: five frames at two to a packet make packets of 2,
        // 2 and 1. The lengths must lead exactly from one header to the next, since nothing here
        // searches for a start.
        for (int frame = 0; frame < framesPerPacket && at + size < bytes.size(); ++frame)
            size += frameLength(at + size);
        packets.push_back(KX_CreateAudioPacket(kCodecAac, ByteSpan(bytes).subspan(at, size)));
    }
    return packets;
}

int ConvertToPcm(std::string_view file, std::string& samples)
{
    std::string text;
    KX_Base64Encode(text, file.data(), file.size());
    // The result starts with old content, so the test of refusals, which expects no samples, also
    // covers a call that fails without clearing it.
    std::string result = "left over";
    const int status = Make<IKXConvertVideo>()->ConvertToPCM(text, {}, result);
    std::vector<uint8_t> bytes;
    KX_Base64Decode(bytes, result);
    samples = AsText(bytes);
    return status;
}

TEST(AudioCodec, TonesKeepPitchAndLengthAsOneCodecFollowsAnother)
{
    const auto codec = Make<IKXAudioCodec>();
    // The same codec object takes all three formats in turn, so what it set up for one must give
    // way to the next.
    for (int number : {kCodecG726Ex, kCodecG726, kCodecAac}) {
        const test::Packets tone = test::TonePackets(number);
        const std::string samples = Converted(*codec, tone);
        // A sample has two bytes. An AAC packet holds one frame of 1024 samples here; the other
        // two formats give one second, or 8000 samples.
        EXPECT_EQ(samples.size() / 2, number == kCodecAac ? tone.size() * 1024 : 8000) << number;
        EXPECT_NEAR(test::Pitch(samples), 1000, 10) << number;
    }
}

TEST(AudioCodec, DecodesEveryAacFrameOfAPacketAndFollowsTheStreamsOwnFormat)
{
    const auto codec = Make<IKXAudioCodec>();
    // The packets claim 8000 Hz, but the streams are 16000 Hz mono and 44100 Hz stereo. If the
    // claim were believed, pitch and length would both be wrong.
    for (const std::string& path : {Tone(16000, "", "aac"), Tone(44100, "-ac 2", "aac")}) {
        const std::string samples = Converted(*codec, AacPackets(path, 2));
        // The resampler keeps a few samples for the next packet.
        EXPECT_NEAR(double(samples.size()), double(PcmByFfmpeg(path).size()), 100) << path;
        EXPECT_NEAR(test::Pitch(samples), 1000, 10) << path;
    }
}

TEST(AudioCodec, EmitsOnThePoolAndRefusesWhatItCannotDecode)
{
    // The callback adds to this on the pool while the test's thread reads it.
    std::atomic<size_t> decodedBytes = 0;
    const auto codec = Make<IKXAudioCodec>();
    codec->Open(false);
    codec->Connect(&decodedBytes, [](void* total, void*, KXEvent code, void* data, intptr_t) {
        if (code == KXEvent::AudioDecoded)
            *static_cast<std::atomic<size_t>*>(total) += static_cast<CPacket*>(data)->GetPayloadLength();
        return 0;
    });

    const auto alaw = KX_CreateAudioPacket(kCodecG711A, AsBytes("sound"));
    KXPtr<CPacket> pcm;
    EXPECT_EQ(codec->Decode(nullptr), kBadArgument);
    EXPECT_EQ(codec->Decode(alaw.Get()), kNotSupported);
    EXPECT_EQ(codec->Convert(alaw.Get(), pcm), kWrongState);
    // Three bytes are turned down as bad data, whereas a longer payload that is no AAC gets as far
    // as the decoder and fails there.
    EXPECT_EQ(codec->Convert(KX_CreateAudioPacket(kCodecAac, AsBytes("abc")).Get(), pcm), kBadData);
    EXPECT_EQ(codec->Convert(KX_CreateAudioPacket(kCodecAac, AsBytes("no AAC at all")).Get(), pcm), kFailed);

    // The same codec goes on after the refusals above. Waiting after each packet keeps the queue
    // short, so none is dropped and the total is 8000 samples of 2 bytes.
    for (const KXPtr<CPacket>& packet : test::TonePackets(kCodecG726)) {
        ASSERT_EQ(codec->Decode(packet.Get()), kOk);
        ASSERT_TRUE(test::WaitFor([&] { return !codec->IsBusy(); }));
    }
    EXPECT_TRUE(test::WaitFor([&] { return decodedBytes == 16000; }));
}

// As a camera sends them: several frames of one RTP packet come together.
TEST(AudioCodec, DecodesEveryPacketThatComesAtOnceInItsOrder)
{
    const test::Packets frames = AacPackets(Tone(48000, "-ac 2", "aac"), 1);
    // A second codec converts the same frames one by one, which gives the reference. The
    // comparison is byte for byte, so a lost, repeated or swapped frame would show.
    const std::string expected = Converted(*Make<IKXAudioCodec>(), frames);
    struct Heard {
        std::mutex mutex;
        std::string samples;
    } heard;
    const auto codec = Make<IKXAudioCodec>();
    codec->Open(false);
    codec->Connect(&heard, [](void* user, void*, KXEvent code, void* data, intptr_t) {
        auto& [mutex, samples] = *static_cast<Heard*>(user);
        const std::lock_guard lock(mutex);
        if (code == KXEvent::AudioDecoded)
            samples += AsText(static_cast<CPacket*>(data)->Payload());
        return 0;
    });
    // There is no wait between packets, so they pile up in the queue. One second at 48000 Hz is
    // about 47 frames of 1024 samples, far fewer than the 300 that overfill it in the backlog
    // test.
    for (const KXPtr<CPacket>& frame : frames)
        ASSERT_EQ(codec->Decode(frame.Get()), kOk);
    ASSERT_TRUE(test::WaitFor([&] { return !codec->IsBusy(); }));
    // The samples are read below without the lock, so this must come first: no callback may still
    // be adding to them.
    codec->Close();
    EXPECT_TRUE(heard.samples == expected) << heard.samples.size() << " of " << expected.size() << " bytes";
}

// The last reference may go in the callback while more sound waits, and others come and go meanwhile.
TEST(AudioCodec, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const test::Packets sound = test::TonePackets(kCodecG726);
    // Counted before the crowd makes its codecs, so that each round can check that their threads
    // are gone again.
    const int threadsBefore = CKXThread::GetCount();
    test::Crowd<IKXAudioCodec>{
        .make =
            [](int) {
                KXPtr<IKXAudioCodec> codec = Make<IKXAudioCodec>();
                codec->Open(false);
                return codec;
            },
        .start =
            [&](IKXAudioCodec& codec, int) {
                for (const KXPtr<CPacket>& packet : sound)
                    codec.Decode(packet.Get());
            },
        // The last reference may have gone on the codec's own thread, which ends a moment later.
        .check = [&](int round) { ASSERT_TRUE(test::ThreadsEndTo(threadsBefore)) << "round " << round; }}
        .Run();
}

// A backlog is decoded whole as soon as the pool runs, not a packet at each of its passes; a backlog beyond the
// queue's room loses its oldest packets, since the newest are what is to be heard now.
TEST(AudioCodec, DecodesABacklogAtOnceAndDropsItsOldestWhenFull)
{
    const test::Packets tone = AacPackets(Tone(48000, "", "aac"), 1);
    constexpr int kSent = 300;
    // Turns the index into minutes and seconds: 299 becomes 00:04:59. Neighbouring packets are
    // thus 1000 ms apart, and a time tells which packet was heard.
    const auto stamp = [](int index) { return CKXTime::FromFields(2024, 1, 1, 0, index / 60, index % 60); };
    struct Heard {
        std::mutex mutex;
        std::vector<uint64_t> times;
    } heard;
    const auto codec = Make<IKXAudioCodec>();
    codec->Connect(&heard, [](void* user, void*, KXEvent code, void* data, intptr_t) {
        auto& [mutex, times] = *static_cast<Heard*>(user);
        const std::lock_guard lock(mutex);
        if (code == KXEvent::AudioDecoded)
            times.push_back(static_cast<CPacket*>(data)->GetTimeMs());
        return 0;
    });
    // Before Open nothing runs, so all of it waits.
    for (int index = 0; index < kSent; ++index) {
        // The tone has far fewer than 300 frames, so they are used again in turn; the time tells
        // the repeats apart.
        const KXPtr<CPacket> frame = KX_CreateAudioPacket(kCodecAac, tone[size_t(index) % tone.size()]->Payload());
        frame->ReplaceTime(stamp(index));
        ASSERT_EQ(codec->Decode(frame.Get()), kOk);
    }
    codec->Open(false);
    // A pass a packet would take many times longer: the pool's idle pass comes every 100 ms.
    const auto last = uint64_t(stamp(kSent - 1).ToTimeT()) * 1000;
    EXPECT_TRUE(test::WaitFor([&] { return !codec->IsBusy(); }, std::chrono::seconds(2)));
    codec->Close();
    const std::lock_guard lock(heard.mutex);
    ASSERT_FALSE(heard.times.empty());
    // Fewer times than were sent shows that packets were dropped. The newest comes last and each
    // step is 1000 ms, so the loss is at the old end with no gap after it.
    EXPECT_LT(heard.times.size(), size_t(kSent));
    EXPECT_EQ(heard.times.back(), last);
    for (size_t index = 1; index < heard.times.size(); ++index)
        ASSERT_EQ(heard.times[index] - heard.times[index - 1], 1000u) << index;
}

TEST(ConvertToPCM, GivesAsManySamplesAsFfmpeg)
{
    for (const std::string& path :
         {Tone(8000, "", "wav"), Tone(44100, "-ac 2", "wav"), Tone(44100, "", "mp3"), Tone(44100, "", "m4a")}) {
        std::string samples;
        ASSERT_EQ(ConvertToPcm(test::ReadText(path), samples), kOk) << path;
        // The sizes must be equal here, with no tolerance as for AAC packets, because the whole
        // file is converted in one call.
        EXPECT_EQ(samples.size(), PcmByFfmpeg(path).size()) << path;
        EXPECT_NEAR(test::Pitch(samples), 1000, 10) << path;
    }
}

TEST(ConvertToPCM, RefusesWhatIsNoSoundAndOpensNothingThatAPlaylistNames)
{
    const test::TempFolder folder;
    test::WriteText(folder.Path("secret.wav"), test::ReadText(Tone(8000, "", "wav")));
    const std::filesystem::path home = std::filesystem::current_path();
    // The playlists name the file without a folder, so the working directory must be the one that
    // holds it. A converter that followed them would find a real sound and return kOk.
    std::filesystem::current_path(test::LocalPath(folder.Path()));

    for (const char* file : {"", "plain text", "ffconcat version 1.0\nfile secret.wav\n",
                             "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsecret.wav\n#EXT-X-ENDLIST\n"}) {
        std::string samples;
        EXPECT_EQ(ConvertToPcm(file, samples), kFailed) << file;
        EXPECT_EQ(samples.size(), 0u) << file;
    }
    // Restored before the temporary folder goes. The loop uses EXPECT, not ASSERT, so a failed
    // check still reaches this line.
    std::filesystem::current_path(home);
}

} // namespace
