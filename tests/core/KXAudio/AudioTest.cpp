#include "KXAudio/AudioCap.h"
#include "KXAudio/AudioModule.h"
#include "KXAudio/AudioPlay.h"
#include "kxbase/KXThread.h"
#include "os/Clock.h"
#include "support/Crowd.h"
#include "support/Packets.h"
#include "support/SoundDevices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

std::string Repeated(const std::string& sample, size_t count)
{
    std::string bytes;
    while (count-- > 0)
        bytes += sample;
    return bytes;
}

TEST(AudioModule, SharesOneObjectOfEachKindUntilItsLastRelease)
{
    const int threads = CKXThread::GetCount();
    for (const char* name : {"ikxaudioplay", "IKXAUDIOCAPTURE"}) {
        const KXPtr<IKXInterface> object = KXAudio_CreateInterface(name);
        ASSERT_TRUE(object);
        EXPECT_EQ(KXAudio_CreateInterface(object->GetName(), "any://url").Get(), object.Get());
    }
    EXPECT_EQ(CKXThread::GetCount(), threads);
    EXPECT_FALSE(KXAudio_CreateInterface("IKXAudioTalk"));
    EXPECT_FALSE(KXAudio_CreateInterface(nullptr));
}

class Capture : public testing::Test {
protected:
    Capture() { m_capture->Connect(this, KXCallback<&Capture::OnEvent>); }

    void OnEvent(void*, KXEvent, void* data, intptr_t) { m_packets.push_back(KXRetain(static_cast<CPacket*>(data))); }

    test::Packets Record(size_t sampleCount, int16_t level = 0)
    {
        m_microphone.Say(std::vector<int16_t>(sampleCount, level));
        EXPECT_TRUE(test::WaitFor([&] { return m_microphone.IsDrained(); }));
        return std::exchange(m_packets, {});
    }

    test::Microphone m_microphone;
    test::Packets m_packets;
    KXPtr<IAudioCap> m_capture = KXMake<IAudioCap>(m_microphone.Opener());
};

TEST_F(Capture, CutsSoundInto480BytePacketsOfTheChosenCodec)
{
    EXPECT_TRUE(Record(300).empty());
    const test::Packets packets = Record(300);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(AsText(packets[0]->Frame()).substr(0, 8), std::string_view("\0\0\1\xE3\xE0\1\0\0", 8));
    EXPECT_EQ(AsText(packets[0]->Frame()).substr(14), std::string("\4\1\x40\x1F\0\0", 6) + std::string(480, '\xD5'));
    EXPECT_TRUE(packets[0]->GetTime().IsSet());

    // The 120 A-law bytes that are left over must not come out as another codec.
    m_capture->SetCodec(kCodecG711U);
    EXPECT_EQ(test::Payloads(Record(480)), std::string(480, '\xFF'));
    m_capture->SetCodec(kCodecPcm);
    const test::Packets pcm = Record(480, 0x1234);
    EXPECT_EQ(pcm.size(), 2u);
    EXPECT_EQ(test::Payloads(pcm), Repeated("\x34\x12", 480));

    m_capture->SetActive(false);
    EXPECT_TRUE(Record(480).empty());
    m_capture->SetActive(true);
    m_capture->SetCodec(kCodecAac);
    EXPECT_TRUE(Record(480).empty());
}

TEST_F(Capture, GoesOnWhenTheMicrophoneComesBack)
{
    EXPECT_EQ(Record(480).size(), 1u);
    m_microphone.isPluggedIn = false;
    EXPECT_TRUE(test::WaitFor([&] { return !m_microphone.IsOpen(); }));
    m_microphone.isPluggedIn = true;
    EXPECT_EQ(Record(480).size(), 1u);
}

// The last reference may go in the callback while more sound waits, and others come and go meanwhile.
TEST(CaptureCrowd, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    const int threadsBefore = CKXThread::GetCount();
    // A capture may end on its own thread a moment after its last release.
    test::Microphone microphone;
    test::Crowd<IAudioCap>{
        .make =
            [&](int) {
                KXPtr<IAudioCap> capture = KXMake<IAudioCap>(microphone.Opener());
                // Two packets of PCM from each buffer.
                capture->SetCodec(kCodecPcm);
                return capture;
            },
        .start = [&](IAudioCap&, int) { microphone.Say(std::vector<int16_t>(kWaveBufferSamples * 2, 1)); },
        // The last reference may have gone on the capture's own thread, which ends a moment later.
        .check = [&](int round) { ASSERT_TRUE(test::ThreadsEndTo(threadsBefore)) << "round " << round; }}
        .Run();
}

class Playback : public testing::Test {
protected:
    // The volume is set once the device is ready.
    void AttachFirst()
    {
        m_playback->Attach(&m_users[0]);
        ASSERT_TRUE(test::WaitFor([&] { return m_loudspeaker.volume != 0; }));
    }

    int Play(int user, int codec, size_t size, char filling)
    {
        return m_playback->PlayPacket(&m_users[user],
                                      KX_CreateAudioPacket(codec, AsBytes(std::string(size, filling))).Get());
    }

    int m_users[3] = {};
    test::Loudspeaker m_loudspeaker;
    KXPtr<IAudioPlay> m_playback = KXMake<IAudioPlay>(m_loudspeaker.Opener());
};

TEST_F(Playback, TheNewestUserPlaysAndTheOthersReturnInTurn)
{
    EXPECT_EQ(Play(0, kCodecPcm, 960, 'x'), kWrongState);
    AttachFirst();
    EXPECT_EQ(Play(0, kCodecPcm, 500, 'x'), kOk);
    m_playback->Attach(&m_users[1]);
    m_playback->EnableUser(&m_users[2], true);
    m_playback->Attach(&m_users[0]);
    EXPECT_EQ(Play(0, kCodecPcm, 960, 'x'), kWrongState);
    EXPECT_EQ(Play(2, kCodecPcm, 1000, '2'), kOk);
    m_playback->Detach(&m_users[1]);
    m_playback->EnableUser(&m_users[2], false);
    EXPECT_EQ(Play(0, kCodecPcm, 960, '0'), kOk);
    EXPECT_EQ(m_loudspeaker.Heard(), std::string(960, '2') + std::string(960, '0'));

    m_playback->Attach(&m_users[1]);
    m_playback->Detach(nullptr);
    EXPECT_FALSE(m_loudspeaker.IsOpen());
    EXPECT_EQ(Play(0, kCodecPcm, 960, 'x'), kWrongState);
}

TEST_F(Playback, ExpandsG711AndDropsWhatIsLeftOfAnotherCodec)
{
    AttachFirst();
    EXPECT_EQ(m_playback->PlayPacket(&m_users[0], nullptr), kBadArgument);
    EXPECT_EQ(Play(0, kCodecH264, 960, 'x'), kBadArgument);
    Play(0, kCodecG711A, 320, '\xD5');
    EXPECT_EQ(m_loudspeaker.Heard(), "");
    Play(0, kCodecG711A, 320, '\xD5');
    Play(0, kCodecG711U, 480, '\x80');
    EXPECT_EQ(Play(0, kCodecG726, 960, 'x'), kOk);
    // 8, then 32124
    EXPECT_EQ(m_loudspeaker.Heard(), Repeated(std::string("\x08\0", 2), 480) + Repeated("\x7C\x7D", 480));
}

// A backlog is measured in samples: decoded AAC, in PCM, comes in bursts of several 128 ms frames, and more than half a
// second of it may wait beside a full device. What piles up beyond it costs the oldest sound, and no more.
TEST_F(Playback, DropsTheOldestOfABacklogOverASecondAndPlaysTheRest)
{
    constexpr size_t kHalfSecondOfSamples = 4096;
    struct Case {
        int codec;
        size_t bytesPerSample;
        char first, second, third;
        std::string secondSample, thirdSample;
    };
    // A-law 0x55 is -8 and 0xD5 is 8.
    for (const Case& each : {Case{kCodecPcm, 2, 'x', 'o', 'y', "oo", "yy"},
                             Case{kCodecG711A, 1, '\x2A', '\x55', '\xD5', "\xF8\xFF", std::string("\x08\0", 2)}}) {
        SCOPED_TRACE(each.codec);
        AttachFirst();
        m_loudspeaker.isFull = true;
        const size_t heardBefore = m_loudspeaker.Heard().size();
        for (const char filling : {each.first, each.second, each.third})
            Play(0, each.codec, kHalfSecondOfSamples * each.bytesPerSample, filling);
        m_loudspeaker.isFull = false;
        // The last buffer's worth that is not whole waits for more.
        const size_t thirdPlayed =
            2 * kHalfSecondOfSamples / kWaveBufferSamples * kWaveBufferSamples - kHalfSecondOfSamples;
        const std::string expected =
            Repeated(each.secondSample, kHalfSecondOfSamples) + Repeated(each.thirdSample, thirdPlayed);
        EXPECT_TRUE(test::WaitFor([&] { return m_loudspeaker.Heard().substr(heardBefore) == expected; }));
    }
}

TEST_F(Playback, ADeviceWithNothingLeftToPlayWaitsForSoundToPileUp)
{
    AttachFirst();
    m_loudspeaker.isIdle = true;
    Play(0, kCodecPcm, 960, 'a');
    Play(0, kCodecPcm, 960, 'b');
    EXPECT_EQ(m_loudspeaker.Heard(), "");
    os::AdvanceClock(200);
    EXPECT_TRUE(test::WaitFor([&] { return m_loudspeaker.Heard() == std::string(960, 'a') + std::string(960, 'b'); }));

    // One that still plays takes sound at once.
    m_loudspeaker.isIdle = false;
    Play(0, kCodecPcm, 960, 'c');
    EXPECT_EQ(m_loudspeaker.Heard().substr(2 * 960), std::string(960, 'c'));

    // While it waits, a burst may pile up beyond the backlog that is otherwise dropped.
    m_loudspeaker.isIdle = true;
    for (int packet = 0; packet < 10; ++packet)
        Play(0, kCodecPcm, 960, 'd');
    os::AdvanceClock(200);
    EXPECT_TRUE(test::WaitFor([&] { return m_loudspeaker.Heard().size() == 13 * 960u; }));
}

TEST_F(Playback, KeepsTheVolumeForTheNextOpening)
{
    AttachFirst();
    EXPECT_EQ(m_loudspeaker.volume, 32767);
    m_playback->SetVolume(150);
    EXPECT_EQ(m_loudspeaker.volume, 65535);
    m_playback->Detach(&m_users[0]);
    EXPECT_EQ(m_playback->SetVolume(0), kOk);
    m_playback->Attach(&m_users[0]);
    EXPECT_TRUE(test::WaitFor([&] { return m_loudspeaker.volume == 1; }));
}

} // namespace

// A stream of PCM whose every sample tells its own place, against a loudspeaker that plays in real time, by a clock
// that only the test moves.
class PacedPlayback : public testing::Test {
protected:
    static constexpr int kPacketSamples = 160;
    static constexpr int kSamplesPerMs = 8;
    static constexpr int kRamp = 30000;

    void SetUp() override
    {
        m_playback->Attach(this);
        ASSERT_TRUE(test::WaitFor([&] { return m_loudspeaker.IsOpen(); }));
    }

    // Sound of that many milliseconds, all at once, with the time of its first sample since the start.
    void Send(int ms)
    {
        const KXPtr<CPacket> packet = KX_CreateAudioPacket(kCodecPcm, AsBytes(Ramp(ms)));
        packet->SetTime(StreamTime(m_sent / kSamplesPerMs - ms));
        m_playback->PlayPacket(this, packet.Get());
    }
    std::string Ramp(int ms)
    {
        std::string bytes;
        for (int sample = 0; sample < ms * kSamplesPerMs; ++sample, ++m_sent) {
            const auto value = int16_t(m_sent % kRamp);
            bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        }
        return bytes;
    }
    static CKXTime StreamTime(int ms)
    {
        CKXTime time = test::ClipStart();
        time.AddMilliseconds(uint32_t(ms));
        return time;
    }

    // Packets of `packetMs` as a camera sends them, for that long.
    void Stream(int packetMs, int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += packetMs) {
            Send(packetMs);
            os::AdvanceClock(packetMs);
        }
    }

    // Time goes by in the loudspeaker thread's passes, each of which an empty packet stands in for, as it feeds the
    // device and cuts a backlog as a pass does.
    void PassFor(int ms)
    {
        const KXPtr<CPacket> nothing = KX_CreateAudioPacket(kCodecPcm, {});
        for (int elapsed = 0; elapsed < ms; elapsed += kPassMs) {
            os::AdvanceClock(std::min(kPassMs, ms - elapsed));
            m_playback->PlayPacket(this, nothing.Get());
        }
    }
    static constexpr int kPassMs = 10;

    // How far what plays is behind what was sent.
    double LateMs() const
    {
        const std::optional<int16_t> playing = m_loudspeaker.Playing();
        EXPECT_TRUE(playing);
        const int late = ((m_sent - playing.value_or(0)) % kRamp + kRamp) % kRamp;
        return double(late) / kSamplesPerMs;
    }

    // Where the loudspeaker was, for spans shorter than the ramp.
    struct Mark {
        uint64_t tickUs;
        int playing;
    };
    Mark Now() const { return {os::TickUs(), m_loudspeaker.Playing().value_or(-1)}; }
    // Of the sound, and of the time: the two are equal while nothing is cut and nothing is missing.
    int PlayedSince(Mark mark) const
    {
        return ((m_loudspeaker.Playing().value_or(-1) - mark.playing) % kRamp + kRamp) % kRamp;
    }
    int ElapsedSince(Mark mark) const { return int((os::TickUs() - mark.tickUs) * kSamplesPerMs / 1000); }
    // What a moment between reading the loudspeaker and the clock may make of it; a cut or a gap is far more.
    static constexpr int kReadingSamples = 80;

    const os::StillClock m_clock;
    test::PacedLoudspeaker m_loudspeaker;
    KXPtr<IAudioPlay> m_playback = KXMake<IAudioPlay>(m_loudspeaker.Opener());
    int m_sent = 0;
};

TEST_F(PacedPlayback, AStallsBacklogIsCutAndNothingMoreOnceSettled)
{
    // What is kept: a device buffer playing and one waiting, and a packet piling up for the next.
    constexpr double kMostLateMs = 140;
    Stream(20, 2000);
    // A stall: nothing comes and the loudspeaker runs dry; then its backlog arrives at once, and the sound comes as
    // fast as it plays.
    os::AdvanceClock(1000);
    Send(400);
    Stream(20, 2000);
    EXPECT_LE(LateMs(), kMostLateMs) << "after a stall";

    const Mark settled = Now();
    const int underruns = m_loudspeaker.Underruns();
    Stream(20, 3000);
    EXPECT_NEAR(PlayedSince(settled), ElapsedSince(settled), kReadingSamples);
    EXPECT_EQ(m_loudspeaker.Underruns(), underruns);
}

// The time of what plays is that of the sample at the loudspeaker, whatever was cut before it or is yet to play.
TEST_F(PacedPlayback, TellsTheTimeOfTheSampleThatPlays)
{
    const auto timeMatchesTheSample = [&](const char* when) {
        CKXTime playing = CKXTime::FromPacked(0);
        ASSERT_EQ(m_playback->GetPlayingTime(this, playing), kOk) << when;
        const int64_t samples = CKXTime::DiffMilliseconds(playing, StreamTime(0)) * kSamplesPerMs;
        const int apart = int(((samples - m_loudspeaker.Playing().value_or(-1)) % kRamp + kRamp) % kRamp);
        EXPECT_LE(std::min(apart, kRamp - apart), kReadingSamples) << when;
    };
    CKXTime playing = CKXTime::FromPacked(0);
    EXPECT_EQ(m_playback->GetPlayingTime(this, playing), kEmpty) << "before any sound";
    Stream(20, 2000);
    timeMatchesTheSample("in steady play");
    Stream(150, 1500);
    timeMatchesTheSample("in bursts");
    os::AdvanceClock(1000);
    Send(1200);
    Stream(20, 300);
    timeMatchesTheSample("with a stall's backlog");
    Stream(20, 2000);
    timeMatchesTheSample("once the backlog is cut");

    m_playback->Attach(&m_sent);
    EXPECT_EQ(m_playback->GetPlayingTime(this, playing), kWrongState) << "for a user that waits";
    EXPECT_EQ(m_playback->GetPlayingTime(&m_sent, playing), kEmpty) << "while another's sound plays";
}

TEST_F(PacedPlayback, SoundThatComesInBurstsPlaysWithoutAGapOrACut)
{
    constexpr int kBurstMs = 150;
    Stream(kBurstMs, 1500);
    for (int round = 0; round < 3; ++round) {
        const Mark before = Now();
        Stream(kBurstMs, 3000);
        EXPECT_NEAR(PlayedSince(before), ElapsedSince(before), kReadingSamples) << "round " << round;
    }
    EXPECT_EQ(m_loudspeaker.Underruns(), 0);
}

// A device whose driver tells late what it has played seems to hold more than it does, and sound in bursts drains
// far between them. A burst that comes late once runs the device dry, and its backlog is cut; what is left is what the
// bursts need, so that those that follow play on without a second gap.
TEST_F(PacedPlayback, ABurstThatCameLateCostsOneGapAndItsBacklog)
{
    // Three frames of AAC at 8000 Hz.
    constexpr int kBurstMs = 384;
    m_loudspeaker.tellsLateUs = 100'000;
    const auto bursts = [&](int ms) {
        for (int elapsed = 0; elapsed < ms; elapsed += kBurstMs) {
            Send(kBurstMs);
            PassFor(kBurstMs);
        }
    };
    bursts(3000);
    // Just before a burst, where the least waits.
    const double lateBefore = LateMs();
    const int underruns = m_loudspeaker.Underruns();
    PassFor(kBurstMs + 100);
    Send(kBurstMs);
    bursts(12'000);
    EXPECT_EQ(m_loudspeaker.Underruns(), underruns + 1);
    EXPECT_LT(LateMs(), lateBefore + kBurstMs) << "the late burst's backlog stays";
}
