#include "KXAudio/AudioCap.h"
#include "KXAudio/AudioPlay.h"
#include "KXCodec/CodecModule.h"
#include "KXCore/talk/MRVTalkDevice.h"
#include "KXCore/talk/TalkApi.h"
#include "KXMedia/KXMsg.h"
#include "support/Engine.h"
#include "support/Packets.h"
#include "support/SoundDevices.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

constexpr char kFirst[] = "fake://first/talk";
constexpr char kSecond[] = "fake://second/talk";

class FakeTalk final : public IKXAudioTalk {
public:
    const char* GetType() const override { return "fake"; }
    int Open(const CKXUrl*, int, int, int) override
    {
        ++opens;
        if (codecAtOpen != kCodecNone)
            ReportCodec(codecAtOpen);
        return openResult;
    }
    int Close() override
    {
        ++closes;
        return kOk;
    }
    int SendAudio(CPacket* packet) override
    {
        lastCodec = packet->GetMediaType();
        ++sent;
        return kOk;
    }
    int SetCredentials(const char* encrypt, const char*, const char*) override
    {
        key = encrypt ? encrypt : "";
        return kOk;
    }
    void ReportCodec(int codec, int error = kOk)
    {
        CKXMsg message(error);
        message.first = codec;
        Emit(KXEvent::TalkCodec, &message);
    }
    void Say(const KXPtr<CPacket>& packet) { Emit(KXEvent::PacketReceived, packet.Get()); }
    using IKXEmitter::Emit;

    int codecAtOpen = kCodecNone;
    int openResult = kOk;
    int opens = 0;
    int closes = 0;
    std::string key;
    std::atomic<int> sent = 0;
    std::atomic<int> lastCodec = kCodecNone;
};

// What the fake module hands out: the real capture and playback, on sound devices that the test holds.
struct World {
    test::Microphone microphone;
    test::Loudspeaker loudspeaker;
    KXPtr<IAudioPlay> playback = KXMake<IAudioPlay>(loudspeaker.Opener());
    KXPtr<FakeTalk> first = KXMake<FakeTalk>();
    KXPtr<FakeTalk> second = KXMake<FakeTalk>();
    bool hasAudio = true;
};

World* g_world = nullptr;

KXPtr<IKXInterface> CreateFake(const char* interfaceName, const char* urlText)
{
    const std::string_view name = interfaceName;
    const std::string_view url = urlText;
    if (name == IKXAudioTalk::kName)
        return url == kFirst ? g_world->first : url == kSecond ? g_world->second : nullptr;
    if (name == IKXAudioCapture::kName && g_world->hasAudio)
        return KXMake<IAudioCap>(g_world->microphone.Opener());
    return name == IKXAudioPlay::kName ? g_world->playback : nullptr;
}

int GetFakeModule(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = CreateFake});
}

int Start(const char* url, const char* key = nullptr)
{
    return KXCore_TalkStart(url, key, nullptr, nullptr);
}

// One buffer of the loudspeaker.
KXPtr<CPacket> Pcm(char filling)
{
    return KX_CreateAudioPacket(kCodecPcm, AsBytes(std::string(960, filling)));
}

class Talk : public testing::Test, protected World {
protected:
    Talk() { g_world = this; }
    ~Talk() override
    {
        KXCore_TalkStop(kFirst);
        KXCore_TalkStop(kSecond);
    }

    // The codec in which the device gets what is said next.
    int Hears(FakeTalk& device)
    {
        const int before = device.sent;
        microphone.Say(std::vector<int16_t>(480));
        EXPECT_TRUE(test::WaitFor([&] { return microphone.IsDrained(); }));
        return device.sent > before ? device.lastCodec.load() : kCodecNone;
    }

    test::Engine m_engine{{{"KXCodec", KXCodec_GetModuleOps}, {"Fake", GetFakeModule}}};
};

TEST_F(Talk, TheNewestDeviceTalksInItsOwnCodecAndTheOldestTakesOver)
{
    first->codecAtOpen = kCodecG711U;
    ASSERT_EQ(Start(kFirst), kOk);
    EXPECT_EQ(Hears(*first), kCodecG711U);

    ASSERT_EQ(Start(kSecond), kOk);
    EXPECT_EQ(Hears(*first), kCodecNone);
    first->ReportCodec(kCodecAac);
    second->ReportCodec(kCodecG711U, kFailed);
    EXPECT_EQ(Hears(*second), kCodecG711A);
    second->ReportCodec(kCodecG711U);
    EXPECT_EQ(Hears(*second), kCodecG711U);
    first->Say(Pcm('x'));
    second->Say(Pcm('2'));
    EXPECT_TRUE(test::WaitFor([&] { return loudspeaker.Heard() == std::string(960, '2'); }));

    ASSERT_EQ(KXCore_TalkStop(kSecond), kOk);
    EXPECT_EQ(second->closes, 1);
    EXPECT_EQ(Hears(*first), kCodecPcm);
    first->Say(Pcm('1'));
    EXPECT_EQ(loudspeaker.Heard().substr(960), std::string(960, '1'));
}

TEST_F(Talk, StartingAgainOnlyMakesADeviceCurrent)
{
    ASSERT_EQ(Start(kFirst, "old"), kOk);
    ASSERT_EQ(Start(kSecond), kOk);
    ASSERT_EQ(Start(kFirst, "ignored"), kOk);
    EXPECT_EQ(first->opens, 1);
    EXPECT_EQ(first->key, "old");
    EXPECT_EQ(Hears(*first), kCodecG711A);

    EXPECT_EQ(KXCore_TalkSetKey(kFirst, "new", nullptr, nullptr), kOk);
    EXPECT_EQ(first->key, "new");
    EXPECT_EQ(KXCore_TalkStop(kFirst), kOk);
    EXPECT_EQ(KXCore_TalkStop(kFirst), kNotFound);
    EXPECT_EQ(KXCore_TalkSetKey(kFirst, "new", nullptr, nullptr), kNotFound);
}

TEST_F(Talk, TheLastStopGivesMicrophoneAndLoudspeakerBack)
{
    int player = 0;
    playback->Attach(&player);
    ASSERT_EQ(Start(kFirst), kOk);
    EXPECT_TRUE(test::WaitFor([&] { return microphone.IsOpen(); }));
    EXPECT_EQ(playback->PlayPacket(&player, Pcm('p').Get()), kWrongState);

    KXCore_TalkStop(kFirst);
    EXPECT_FALSE(microphone.IsOpen());
    EXPECT_EQ(playback->PlayPacket(&player, Pcm('p').Get()), kOk);
}

TEST_F(Talk, AFailedStartLeavesNothingBehind)
{
    EXPECT_EQ(Start("no url"), kBadArgument);
    EXPECT_EQ(Start("other://host/talk"), kNotSupported);
    first->openResult = kTimeout;
    EXPECT_EQ(Start(kFirst), kTimeout);
    hasAudio = false;
    EXPECT_EQ(Start(kSecond), kNotSupported);

    for (const KXPtr<FakeTalk>* device : {&first, &second}) {
        EXPECT_EQ((*device)->closes, 1);
        EXPECT_EQ((*device)->GetRefCount(), 1);
    }
    EXPECT_EQ(KXCore_TalkStop(kSecond), kNotFound);
}

TEST_F(Talk, PlaysAacAndG726Decoded)
{
    for (int codec : {kCodecAac, kCodecG726, kCodecG726Ex}) {
        SCOPED_TRACE(codec);
        ASSERT_EQ(Start(kFirst), kOk);
        const size_t before = loudspeaker.Heard().size();
        const test::Packets tone = test::TonePackets(codec);
        // A packet that the decoder has not yet taken is replaced, so the tone is repeated until enough has come.
        size_t next = 0;
        ASSERT_TRUE(test::WaitFor([&] {
            first->Say(tone[next++ % tone.size()]);
            return loudspeaker.Heard().size() >= before + 12000;
        }));
        KXCore_TalkStop(kFirst);
        EXPECT_NEAR(test::Pitch(loudspeaker.Heard().substr(before)), 1000, 150);
    }
}

TEST_F(Talk, DevicesComeAndGoWhileAnotherIsBeingDecoded)
{
    const test::Packets tone = test::TonePackets(kCodecAac);
    ASSERT_EQ(Start(kFirst), kOk);
    std::atomic<size_t> said = 0;
    std::atomic<bool> isDone = false;
    os::Thread traffic;
    traffic.Start([&] {
        while (!isDone) {
            first->Say(tone[said++ % tone.size()]);
            second->ReportCodec(kCodecAac);
            if (microphone.IsDrained())
                microphone.Say(std::vector<int16_t>(480));
        }
    });
    for (int round = 0; round < 30; ++round) {
        EXPECT_EQ(Start(kSecond), kOk);
        EXPECT_EQ(Start(kFirst), kOk);
        const size_t before = said;
        EXPECT_TRUE(test::WaitFor([&] { return said > before + 1; }));
        EXPECT_EQ(KXCore_TalkStop(kSecond), kOk);
        if (round % 3 == 0) {
            EXPECT_EQ(KXCore_TalkStop(kFirst), kOk);
        }
    }
    isDone = true;
    traffic.Join();
}

TEST_F(Talk, ADeviceFollowsTheStateOfItsConnection)
{
    struct : IMRVTalkDevice::Listener {
        int OnDeviceAudio(const IMRVTalkDevice&, CPacket*) override { return kOk; }
        void OnCodecReport() override {}
    } listener;
    using Status = IMRVTalkDevice::Status;
    IMRVTalkDevice device(listener, kFirst);
    ASSERT_EQ(device.Open(nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(device.Send(CPacket::Create(kFrameKey, kCodecH264, AsBytes("video")).Get()), kBadArgument);

    CKXMsg failure(kTimeout);
    first->Emit(KXEvent::DeviceDisconnected, &failure);
    EXPECT_EQ(device.GetStatus(), (Status{3, kTimeout}));
    first->Emit(KXEvent::SourceStarted);
    EXPECT_EQ(device.GetStatus(), (Status{2, kOk}));
    first->Emit(KXEvent::TalkState, reinterpret_cast<void*>(4), kFailed);
    EXPECT_EQ(device.GetStatus(), (Status{4, kFailed}));
    device.Close();
    EXPECT_EQ(device.GetStatus(), (Status{5, kOk}));
    EXPECT_EQ(device.Send(Pcm('x').Get()), kWrongState);
}

} // namespace
