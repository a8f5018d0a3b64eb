#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"

namespace GX_LIB {
namespace {

class DeviceTalk : public SdkFixture {
protected:
    SdkHandle Talk(int channel = 0)
    {
        const auto onAudio = [](SdkHandle talk, const uint8_t* frame, int length, int source, void* user) {
            auto& self = *static_cast<DeviceTalk*>(user);
            if (source == kSdkTalkEndedByDevice) {
                EXPECT_FALSE(frame);
                ++self.m_ends;
                return;
            }
            EXPECT_EQ(source, kSdkAudioFromDevice);
            Frames::Add(talk, 0, frame, length, &self.m_frames);
        };
        return SDK_StartTalk(m_handle, this, onAudio, channel);
    }

    void SetEncodeType(int type)
    {
        const SdkTalkEncoding encoding{type, 16, 8000};
        ASSERT_TRUE(SDK_SetTalkEncode(m_handle, &encoding));
    }

    // Sends until the device has heard more than it had.
    [[nodiscard]] bool IsHeard(SdkHandle talk)
    {
        const Bytes speech = Noise(320, 3);
        const size_t before = m_sim->TalkPackets().size();
        return WaitFor([&] {
            return SDK_TalkSendData(talk, speech.data(), int(speech.size())) == int(speech.size()) &&
                   m_sim->TalkPackets().size() > before;
        });
    }

    std::atomic<int> m_ends = 0;
};

TEST_F(DeviceTalk, CarriesAudioBothWaysUntilItIsStopped)
{
    const Bytes voice = Noise(1600, 1);
    Login({.talkAudio = voice, .cutting = {.minBody = 1, .maxBody = 500}});
    SetEncodeType(2);
    const SdkHandle talk = Talk(3);
    ASSERT_TRUE(talk);
    EXPECT_FALSE(Talk());
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_OPEN_CHANNEL);

    const Bytes speech = Noise(2500, 2);
    EXPECT_EQ(SDK_TalkSendData(talk, speech.data(), 2500), 2500);
    EXPECT_EQ(SDK_TalkSendData(talk, speech.data(), 0), -1);
    Bytes heard;
    ASSERT_TRUE(WaitFor([&] {
        heard.clear();
        for (const Bytes& frame : m_frames.All())
            heard = heard + Payload(frame);
        return heard.size() >= voice.size();
    }));
    heard.resize(voice.size());
    EXPECT_EQ(heard, voice);

    EXPECT_TRUE(SDK_StopTalk(talk));
    EXPECT_FALSE(SDK_StopTalk(talk));
    EXPECT_EQ(SDK_GetLastError(), -1);
    EXPECT_EQ(SDK_TalkSendData(talk, speech.data(), 10), -1);

    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC0) == 2 && m_sim->OpenConnections(sim::Role::Service) == 0; }));
    std::vector<Bytes> sent;
    for (const sim::Request& request : m_sim->Requests())
        if (request.Command() == 0x1D || request.Command() == 0xC0)
            sent.push_back(request.bytes);
    const auto data = [&](size_t offset) {
        return WithBody("0:1D 8:02 12:030202", Copy(FieldView(speech).Slice(offset, 1040)));
    };
    EXPECT_THAT(sent, testing::ElementsAre(Wire("0:1D 8:02 13:0202"), Wire("0:C0 8:03 12:01"), data(0), data(1040),
                                           data(2080), Wire("0:1D 8:03 13:0202"), Wire("0:C0 8:03")));
    ExpectNoViolations();
}

TEST_F(DeviceTalk, SettlesTheEncodeTypeWithTheDevice)
{
    constexpr int kRefused = -1;
    const struct {
        int wanted;
        Bytes formats;
        int settled;
    } cases[] = {{5, {}, 5},
                 {7, {}, 0},
                 {0xFFFF, Wire("0:02 32:03 104:01", 176), 1},
                 {0xFFFF, Wire("0:01 32:03 104:01", 176), 0},
                 {0xFFFF, Wire("0:09 32:03", 104), 0},
                 {0xFFFF, Wire("0:01 32:01", 35), 0},
                 {0xFFFF, Wire("32:01", 104), kRefused}};
    Login({});
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        m_sim->Change([&](sim::Options& options) { options.information[10] = c.formats; });
        SetEncodeType(c.wanted);
        const size_t switches = m_sim->Count(0xC0);
        const SdkHandle talk = Talk();
        ASSERT_EQ(talk != nullptr, c.settled != kRefused);
        if (talk) {
            SDK_StopTalk(talk);
            ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0xC0) == switches + 2; }));
            EXPECT_EQ(m_sim->Requests(0x1D).back()[13], c.settled);
        }
    }
}

TEST_F(DeviceTalk, EndsWithTheLogin)
{
    Login({.talkAudio = Noise(160, 1)});
    const SdkHandle talk = Talk();
    ASSERT_TRUE(WaitFor([&] { return m_frames.Count() > 0; }));
    EXPECT_TRUE(SDK_Logout(m_handle));
    EXPECT_FALSE(SDK_StopTalk(talk));
    EXPECT_TRUE(WaitFor([&] { return m_sim->OpenConnections() == 0; }));
}

TEST_F(DeviceTalk, ADeviceThatEndsTheTalkIsToldOfOnceAndHearsNoMore)
{
    const Bytes speech = Noise(320, 4);
    Login({.talkAudio = Noise(160, 1)});
    for (const bool closesLink : {false, true}) {
        SCOPED_TRACE(closesLink);
        m_ends = 0;
        const SdkHandle talk = Talk();
        ASSERT_TRUE(talk);
        ASSERT_TRUE(IsHeard(talk));

        ASSERT_EQ(m_sim->EndTalks(closesLink), 1);
        ASSERT_TRUE(WaitFor([&] { return m_ends == 1; }));
        const size_t heard = m_sim->TalkPackets().size();
        EXPECT_EQ(SDK_TalkSendData(talk, speech.data(), int(speech.size())), 0);
        EXPECT_TRUE(Stays([&] { return m_ends == 1 && m_sim->TalkPackets().size() == heard; }));
        EXPECT_TRUE(SDK_StopTalk(talk));
    }
    const SdkHandle again = Talk();
    ASSERT_TRUE(again);
    EXPECT_TRUE(IsHeard(again));
    ExpectNoViolations();
}

TEST_F(DeviceTalk, IsHeardAgainAfterANewLogin)
{
    ReconnectAutomatically();
    Login({.talkAudio = Noise(160, 1)});
    const SdkHandle talk = Talk();
    ASSERT_TRUE(IsHeard(talk));

    m_sim->CutLinks();
    ASSERT_TRUE(WaitFor([&] { return m_disconnects == 1; }));
    ASSERT_TRUE(HurryUntil([&] { return m_reconnects == 1; }));
    EXPECT_TRUE(IsHeard(talk));
    const size_t frames = m_frames.Count();
    EXPECT_TRUE(WaitFor([&] { return m_frames.Count() > frames + 2; }));
    EXPECT_EQ(m_sim->AcceptedLogins(), 2u);
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(SDK_StopTalk(talk));
    ExpectNoViolations();
}

} // namespace
} // namespace GX_LIB
