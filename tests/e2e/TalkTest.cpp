/*
 * Drives the control's talk calls from a page against simulated devices that each answer with a
 * tone. Sound is judged at both ends: the loudspeaker is recorded and searched for a frequency,
 * and the packets a device received are counted, or decoded by ffmpeg and searched too. Where
 * several sources could be heard, they have different frequencies, so a test can tell which one is
 * playing. The process from SpeakIntoMicrophone is held in a variable for the whole test, as a
 * device counts as spoken to only while packets keep coming.
 */
#include "e2e/Page.h"
#include "simdevice/Device.h"
#include "support/Clip.h"
#include "support/Packets.h"
#include "support/RigSound.h"

#include <map>

using namespace test;

namespace {

constexpr size_t kHeadSize = 8;

// A second of a tone, as ffmpeg writes it in that voice.
sim::Bytes Tone(int hertz, sim::Voice voice = sim::Voice::ALaw)
{
    // The formats are raw, without a file header, so the bytes are sound alone and the voice must
    // be told separately. A G726 sample of 4 bits makes the second of tone 8000 * 4 / 8 = 4000
    // bytes.
    static const std::map<sim::Voice, std::string> kFormats = {
        {sim::Voice::ALaw, "-f alaw"},
        {sim::Voice::MuLaw, "-f mulaw"},
        {sim::Voice::Pcm, "-f s16le"},
        {sim::Voice::G726, "-c:a g726 -code_size 4 -f g726"},
        {sim::Voice::G726LowFirst, "-c:a g726le -code_size 5 -f g726le"},
    };
    const std::string sine = "-f lavfi -i sine=r=8000:d=1:f=" + std::to_string(hertz) + " -af volume=4 ";
    return ReadBytes(Clip(sine + kFormats.at(voice), "audio"));
}

// A device that answers a talk with a tone of its own.
class Intercom : public sim::Device {
public:
    explicit Intercom(int hertz, sim::Voice voice = sim::Voice::ALaw)
        : sim::Device({.talkAudio = Tone(hertz, voice), .talkVoice = voice}), m_hertz(hertz)
    {
    }
    // Every test that makes an Intercom also fails on what the device noted as a violation,
    // without asking for it.
    ~Intercom() { EXPECT_THAT(Violations(), testing::IsEmpty()); }

    std::string TalkUrl() const { return Url("/talk/idc=1"); }
    int Hertz() const { return m_hertz; }

    [[nodiscard]] bool IsSpokenTo() const
    {
        // Packets of earlier talks stay in the list, so only growth from here on counts. More than
        // five are needed, so that a few still on their way do not pass for speech.
        const size_t before = TalkPackets().size();
        return WaitFor([&] { return TalkPackets().size() > before + 5; });
    }

    [[nodiscard]] bool IsLeftAlone() const
    {
        // A single packet after this count fails the check, so the talk must have been stopped or
        // replaced before the call.
        const size_t before = TalkPackets().size();
        return Stays([&] { return TalkPackets().size() == before; });
    }

    // What it has been told, by ffmpeg.
    std::string Samples() const
    {
        sim::Bytes sound;
        // The head is cut from each packet, as ffmpeg would otherwise decode it as sound. The raw
        // result names neither its format nor its rate, so both are given below.
        for (const sim::Bytes& packet : TalkPackets())
            sim::Append(sound, sim::ByteView(packet).subspan(kHeadSize));
        const TempFolder folder;
        WriteBytes(folder.Path("sound"), sound);
        return test::Run("ffmpeg -v error -f alaw -ar 8000 -i " + Quote(folder.Path("sound")) + " -f s16le -");
    }

private:
    const int m_hertz;
};

bool LoudspeakerPlays(int hertz)
{
    // Each call makes its own recording, so a tone that an earlier check heard cannot satisfy this
    // one.
    const Process recorder = RecordLoudspeaker();
    return WaitFor([&] { return HoldsTone(recorder.Output(), hertz); });
}

bool MicrophoneCloses()
{
    return WaitFor([] { return test::Run("pactl list source-outputs").find("kxhost") == std::string::npos; });
}

TEST(Talk, CarriesSoundBothWaysAndGivesTheLoudspeakerBack)
{
    constexpr int kViewHertz = 1500;
    Intercom device(600);
    const auto clip = sim::LoadClip(TestClip(kCodecH264), 160, 120);
    clip->audio = Tone(kViewHertz);
    device.Change([&](sim::Options& options) { options.Serve(1, clip); });
    const Process voice = SpeakIntoMicrophone();
    Page page;
    page.Call("ICreatePanel", 1, 1, true);
    page.Call("IStartView", device.Url("/mode=real&idc=1&ids=1"), 0);
    page.Call("IStartListen", 0);
    // The view must be heard before the talk, or its tone after ITalkStop would not show that the
    // loudspeaker was given back.
    ASSERT_TRUE(LoudspeakerPlays(kViewHertz));

    ASSERT_EQ(page.CallInt("ITalkStart", device.TalkUrl()), 0);
    EXPECT_TRUE(LoudspeakerPlays(device.Hertz()));
    ASSERT_TRUE(device.IsSpokenTo());
    EXPECT_TRUE(WaitFor([&] { return HoldsTone(device.Samples()); }));
    for (const sim::Bytes& packet : device.TalkPackets()) {
        ASSERT_EQ(packet.size(), kHeadSize + 480);
        // Read low byte first, the last two bytes give 0xE0 + 1 * 256 = 480, the size of the sound
        // checked above.
        ASSERT_THAT(sim::ByteView(packet).first(kHeadSize), testing::ElementsAre(0, 0, 1, 0xF0, 0x0E, 2, 0xE0, 1));
    }
    // The entry must be there during the talk, or its absence in MicrophoneCloses would prove
    // nothing.
    EXPECT_THAT(test::Run("pactl list source-outputs"), testing::HasSubstr("kxhost"));

    page.Call("ITalkStop", device.TalkUrl());
    EXPECT_TRUE(LoudspeakerPlays(kViewHertz));
    EXPECT_TRUE(MicrophoneCloses());
    EXPECT_TRUE(device.IsLeftAlone());
}

TEST(Talk, TheNewestDeviceHasTheWordAndAllEndWithTheControl)
{
    const Intercom first(600), second(1500);
    const Process voice = SpeakIntoMicrophone();
    Page page;
    EXPECT_EQ(page.CallInt("ITalkStart", "no URL"), -4);
    EXPECT_EQ(page.CallInt("ITalkStart", "http://127.0.0.1/"), -10);
    ASSERT_EQ(page.CallInt("ITalkStart", first.TalkUrl()), 0);
    ASSERT_TRUE(first.IsSpokenTo());

    page.KeepSecret("key-of-the-page");
    // The first talk is not stopped here. It only falls silent, and goes on below without a new
    // ITalkStart once the second has ended.
    ASSERT_EQ(page.CallInt("ITalkStartEx", second.TalkUrl(), "key-of-the-page", "b", "c"), 0);
    page.Call("ITalkSetKey", second.TalkUrl(), "key-of-the-page", "d", "e");
    EXPECT_TRUE(second.IsSpokenTo());
    EXPECT_TRUE(LoudspeakerPlays(second.Hertz()));
    EXPECT_TRUE(first.IsLeftAlone());

    page.Call("ITalkStop", second.TalkUrl());
    EXPECT_TRUE(first.IsSpokenTo());
    EXPECT_TRUE(LoudspeakerPlays(first.Hertz()));

    // Another control keeps the engine running.
    ASSERT_EQ(page.CallInt("ITalkStart", second.TalkUrl()), 0);
    ASSERT_TRUE(second.IsSpokenTo());
    // The other control is created before the talking one goes, so the talks must end with their
    // control and not with the engine.
    page.Eval("talking = control; other = createControl(0, 0, 50, 50); destroyControl(talking)");
    EXPECT_TRUE(MicrophoneCloses());
    EXPECT_TRUE(WaitFor([&] { return first.OpenConnections() + second.OpenConnections() == 0; }));
}

TEST(Talk, APageOfAnotherSiteCannotEndIt)
{
    const Intercom device(600);
    const Process voice = SpeakIntoMicrophone();
    Page page(RigBinPath(""), "https://nvr.example/index.html");
    page.Eval("var other = createControl(0, 0, 50, 50, '', 'http://attacker.example:8080/', 'moniker')");
    ASSERT_EQ(page.CallInt("ITalkStart", device.TalkUrl()), 0);
    ASSERT_TRUE(device.IsSpokenTo());
    // The URL is exactly that of the running talk, so the stop differs from the one below only in
    // the control that asks.
    page.Eval("other.ITalkStop(" + Js(device.TalkUrl()) + "); destroyControl(other)");
    EXPECT_TRUE(device.IsSpokenTo());

    page.Call("ITalkStop", device.TalkUrl());
    EXPECT_TRUE(device.IsLeftAlone());
    EXPECT_TRUE(MicrophoneCloses());
}

TEST(Talk, PlaysTheDeviceInEachVoiceItSpeaks)
{
    // No two cases share a frequency, so the tone of the case before cannot pass for the next.
    const struct {
        sim::Voice voice;
        int hertz;
    } cases[] = {
        {sim::Voice::MuLaw, 700},
        {sim::Voice::Pcm, 900},
        {sim::Voice::G726, 1100},
        {sim::Voice::G726LowFirst, 1300},
    };
    const Process voice = SpeakIntoMicrophone();
    Page page;
    for (const auto& [deviceVoice, hertz] : cases) {
        SCOPED_TRACE(hertz);
        const Intercom device(hertz, deviceVoice);
        ASSERT_EQ(page.CallInt("ITalkStart", device.TalkUrl()), 0);
        EXPECT_TRUE(LoudspeakerPlays(hertz));
        EXPECT_TRUE(device.IsSpokenTo());
        page.Call("ITalkStop", device.TalkUrl());
    }
}

TEST(Talk, DoesNotStartWithoutAMicrophone)
{
    const Intercom device(600);
    const std::string soundServer = std::getenv("PULSE_SERVER");
    setenv("PULSE_SERVER", "unix:/nonexistent", true);
    Page page;
    // Only what the page starts in its constructor inherits the bad address. The old value was
    // copied to a string first, as setenv may invalidate what getenv returned.
    setenv("PULSE_SERVER", soundServer.c_str(), true);
    EXPECT_EQ(page.CallInt("ITalkStart", device.TalkUrl()), -1);
    EXPECT_THAT(device.Connections(), testing::IsEmpty());
}

TEST(Talk, ConvertsAnAudioFileToSamples)
{
    const std::string file = Clip("-f lavfi -i sine=f=1000:r=44100:d=2 -ac 2 -af volume=4 -ar 11025", "wav");
    const TempFolder folder;
    Page page;
    WriteText(folder.Path("samples"), page.Call("IConvertToPCM", test::Run("base64 -w0 " + Quote(file))));
    const std::string samples = test::Run("base64 -d " + Quote(folder.Path("samples")));
    // Two seconds of 8000 samples with 2 bytes each are 32000 bytes, although the file has two
    // channels at 11025 Hz. The tolerance of 200 bytes is 12.5 ms.
    EXPECT_NEAR(double(samples.size()), 2 * 8000 * 2, 200);
    EXPECT_TRUE(HoldsTone(samples));

    // The call takes the file's content in base64, so a path yields an empty result.
    EXPECT_EQ(page.Call("IConvertToPCM", WinePath(file)), "");
    EXPECT_EQ(page.ResultOf("IConvertToPCM", ""), kSFalse);
}

} // namespace
