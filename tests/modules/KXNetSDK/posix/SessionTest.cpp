#include "KXNetSDK/session/FileSession.h"
#include "KXNetSDK/session/LiveSession.h"
#include "SessionFixture.h"

using namespace test;

namespace {

constexpr char kSpan[] = "/mode=file&type=rec&starttime=20240305T100000Z&endtime=20240305T100003Z&idc=2&ids=1";

template <class Session>
class SessionTap : public Tap {
public:
    explicit SessionTap(const std::string& url) : Tap(url, Made()) { EXPECT_EQ(Open(), kOk); }

private:
    static KXPtr<IKXStream> Made()
    {
        const auto session = KXMake<Session>();
        session->SetCustomID("C0000");
        return session;
    }
};
using Live = SessionTap<CZUTAStreamLive>;
using File = SessionTap<CZUTAStreamFile>;

class ZutaSession : public SessionFixture {
protected:
    void CutAtRandom()
    {
        m_device.Change([](sim::Options& options) {
            options.cutting = {.minBody = 1, .maxBody = 700, .maxWrite = 300};
            options.sessions.mediaPrefix = 5;
            options.livePace = sim::Pace::FullSpeed;
            options.liveRepeats = options.obeysKeyFrameRequests = false;
        });
    }

    // Opens the session, and has the device refuse its switch to sub-stream 2.
    void RefuseASwitch(Tap& live)
    {
        ASSERT_EQ(live.Open(), kOk);
        ASSERT_TRUE(live.GetsFrames());
        Refuse(0x09, 26);
        ASSERT_EQ(live->SendData(2), kOk);
        ASSERT_TRUE(live.Hears("2116 2104:-42"));
    }

    static bool ShowsWidth(const Tap& tap, int width)
    {
        return WaitFor([&] {
            const Packets frames = tap.Frames();
            const auto key =
                std::find_if(frames.rbegin(), frames.rend(), [](auto& frame) { return frame->IsKeyKind(); });
            return key != frames.rend() && (*key)->GetWidth() == width;
        });
    }
};

TEST_F(ZutaSession, LiveFileAndSnapshotComeOutIdenticalHoweverTheyAreCut)
{
    CutAtRandom();
    TurnNewProtocolOn();
    Tap live(LiveUrl(3) + "/ap=2");
    ASSERT_EQ(live.Open(), kOk);
    ASSERT_TRUE(WaitFor([&] { return live.Frames().size() == kClipFrames; }));
    EXPECT_EQ(Payloads(live.Frames()), ReadText(m_clipPath));
    EXPECT_EQ(live.Events(), "2116");
    KXPtr<CPacket> head;
    EXPECT_EQ(live->GetHeadPacket(head), kOk);

    Tap file(AddRecording({.channel = 1, .start = kStart, .clip = m_clip}) + "/ap=2", "IKXStreamFileR");
    ASSERT_EQ(file.Open(), kOk);
    ASSERT_EQ(file->Seek(At(0)), kOk);
    ASSERT_TRUE(file.Hears("2116 2111"));
    EXPECT_EQ(Payloads(file.Frames()), ReadText(m_clipPath));

    const std::string jpeg = Clip("-f lavfi -i testsrc2=s=320x240 -frames:v 1", "jpg");
    m_device.Change([&](sim::Options& options) { options.snapshot = ReadBytes(jpeg); });
    Tap snapshot(m_device.Url("/mode=snapshot&idc=2"), "IKXSnapshot");
    ASSERT_EQ(snapshot.Open(), kOk);
    ASSERT_TRUE(WaitFor([&] { return snapshot.Frames().size() == 1; }));
    EXPECT_EQ(Payloads(snapshot.Frames()), ReadText(jpeg));
    const Bytes block = Wire("0:FFFFFFFFFFFFFFFF", 16);
    EXPECT_EQ(Sent(0x11), Request("0:11 11:3400 13:1000 15:0100 17:10", block + block + Credentials()));

    EXPECT_EQ(Sent(0xA9, 0), Wire("0:A9"));
    EXPECT_EQ(Sent(0xA9, 1), Wire("0:A9 9:01"));
    EXPECT_EQ(Sent(0xA9, 2), Wire("0:A9 9:03"));
    EXPECT_EQ(m_device.AcceptedLogins(), 0u);
    for (const Tap* tap : {&live, &file, &snapshot})
        (*tap)->Stop();
    EXPECT_TRUE(AllLinksClose());
    EXPECT_EQ(m_device.SessionRequests(0x07).size(), 3u);
}

TEST_F(ZutaSession, LiveRequestsAreThoseThatDevicesExpect)
{
    Live live(LiveUrl(3, 2) + "&inner=1");
    ASSERT_TRUE(live.Hears("2116"));
    EXPECT_EQ(Sent(0x01), Request("0:01 11:1400 13:0300 15:01 16:01 17:01", Credentials()));

    Refuse(0x0E, 9);
    EXPECT_EQ(live->RequestKeyFrame(), kOk);
    EXPECT_TRUE(live.Hears("2120:9"));
    EXPECT_EQ(live->SendRequest(0x1234, 7), kOk);
    EXPECT_EQ(live->SendBuffers(5, Bytes{6, 7}, Bytes{8}, {}), kOk);
    EXPECT_EQ(live->SendUserData(2, Bytes(19), {}), kBadArgument);
    EXPECT_EQ(live->SendUserData(2, Bytes{3, 4}, Bytes{9}), kOk);
    EXPECT_TRUE(live.Hears("2132"));
    os::AdvanceClock(10'000);
    EXPECT_EQ(Sent(0x00), Request(""));
    live->Stop();

    EXPECT_EQ(Sent(0x0E), Request("0:0E"));
    EXPECT_EQ(Sent(0x10), Request("0:10 11:0300 13:3412 15:0700"));
    EXPECT_EQ(Sent(0x14), Request("0:14 13:05 14:06"));
    EXPECT_EQ(Sent(0xFE), Request("0:FE 11:0100 13:02 14:0304", {9}));
    EXPECT_EQ(Sent(0x07), Request("0:07"));
    EXPECT_EQ(live->RequestKeyFrame(), kWrongState);
}

TEST_F(ZutaSession, LivePausesAndSwitchesAndOutlivesARefusedSwitch)
{
    TurnNewProtocolOn();
    Tap live(LiveUrl() + "/ap=2");
    RefuseASwitch(live);
    EXPECT_TRUE(live.GetsFrames());
    SetSessions({});
    ASSERT_EQ(live->SendData(2), kOk);
    EXPECT_TRUE(ShowsWidth(live, 80));
    EXPECT_EQ(Sent(0x09), Request("0:09 11:01"));

    ASSERT_EQ(live->Pause(), kOk);
    ASSERT_TRUE(live.Hears("2116 2104:-42 2118"));
    live.Forget();
    m_device.SendInLive(0, 1, sim::ToBytes(test::Frames({VideoPackets(m_clipPath).front()})));
    EXPECT_TRUE(Stays([&] { return live.Frames().empty(); }));
    ASSERT_EQ(live->Resume(), kOk);
    EXPECT_TRUE(ShowsWidth(live, 80));
    EXPECT_EQ(Sent(0x01, 2), Request("0:01 11:1400 13:0100 15:01 16:01", Credentials()));

    Refuse(0x09, 26);
    live->SendData(1);
    ASSERT_TRUE(live.Hears("2104:-42"));
    live->Stop();
    EXPECT_TRUE(AllLinksClose());
}

TEST_F(ZutaSession, ALiveSessionThatWasRefusedASwitchStillNoticesALostLink)
{
    TurnNewProtocolOn();
    for (const bool isCut : {true, false}) {
        SCOPED_TRACE(isCut ? "cut" : "silent");
        Tap live(LiveUrl() + "/ap=2");
        RefuseASwitch(live);
        EXPECT_TRUE(live.GetsFrames()) << "the old sub-stream goes on";

        if (isCut) {
            m_device.CutLinks(sim::Role::Session);
        } else {
            m_device.Stall(true);
            os::AdvanceClock(61'000);
        }
        EXPECT_TRUE(WaitFor([&] { return live.Events().starts_with("2116 2104:-42 2103"); })) << live.Events();
        m_device.Stall(false);
        SetSessions({});
    }
}

TEST_F(ZutaSession, LiveOpenedWithoutDataAsksForNoneUntilItIsResumed)
{
    SetSessions({.checkBlock = false});
    Live live(LiveUrl() + "&reqdata=0");
    ASSERT_TRUE(live.Hears("2116"));
    EXPECT_TRUE(Stays([&] { return m_device.SessionRequests(0x01).empty(); }));
    live->Resume();
    EXPECT_TRUE(live.GetsFrames());
    EXPECT_EQ(Sent(0x01), Wire("0:01 11:1400 13:0100 15:01") + Credentials());
}

TEST_F(ZutaSession, ASetupThatIsNotAcceptedAsPlainSendsNothingMore)
{
    const std::pair<sim::SessionOptions, const char*> cases[] = {
        {{.setupCommand = 0x64}, "2101:-8"}, {{.setupCommand = 0xB0}, "2101:-10"}, {{.setupStatus = 1}, "2101:-10"},
        {{.setupStatus = 2}, "2104:2"},      {{.encryptionMode = 1}, "2104:-10"},  {{.encryptionMode = 2}, "2104:-10"},
        {{.encryptionMode = 3}, "2104:-10"}};
    for (const auto& [options, events] : cases) {
        SetSessions(options);
        Live live(LiveUrl());
        EXPECT_TRUE(live.Hears(events));
        EXPECT_TRUE(AllLinksClose());
    }
    EXPECT_EQ(m_device.Requests().size(), std::size(cases));
}

TEST_F(ZutaSession, LiveReportsWhyItEndedOnceAndComesBackLater)
{
    const std::pair<Bytes, const char*> endings[] = {
        {Reply("0:00 11:1E"), "2104:-46"},
        {Wire("0:FE 9:2200 11:0200 13:01 32:07", 66), "2132 2104:-45"},
        {Wire("0:FE 9:2000 11:FFFF 13:01", 64), "2103:-1"},
        {Wire("0:00 9:1F", 63), "2103:-1"},
        {Reply("0:01 11:01"), "2104:-29"},
    };
    Live live(LiveUrl());
    for (const auto& [ending, events] : endings) {
        ASSERT_TRUE(live.GetsFrames());
        live.Forget();
        m_device.SendToAll(sim::Role::Session, ending);
        ASSERT_TRUE(AllLinksClose());
        ASSERT_TRUE(live.Hears(events));
        EXPECT_EQ(live.Events(), events);
        EXPECT_TRUE(Stays([&] { return m_device.OpenConnections() == 0; }, 50ms));
        live.Forget();
        ASSERT_TRUE(WaitFor([&] { return m_device.OpenConnections() == 1 || (os::AdvanceClock(500), false); }));
    }
    ASSERT_TRUE(live.GetsFrames());
    EXPECT_TRUE(live.Frames().front()->IsKeyKind());
}

TEST_F(ZutaSession, ASilentDeviceTimesOutWhileOpeningAndWhileStreaming)
{
    m_device.HoldMedia(true);
    Live streaming(LiveUrl() + "&timeout=5");
    ASSERT_TRUE(streaming.Hears("2116"));
    m_device.Intercept([](const sim::Request&) { return sim::Bytes(); });
    File opening(m_device.Url(kSpan) + "&maintype=1");
    ASSERT_FALSE(Sent(0xA9, 1).empty());

    os::AdvanceClock(5'000);
    EXPECT_TRUE(streaming.Hears("2103:-2"));
    streaming->Stop();
    os::AdvanceClock(15'000);
    EXPECT_TRUE(opening.Hears("2104:-2"));
    os::AdvanceClock(10'000);
    EXPECT_TRUE(Stays([&] { return m_device.SessionRequests(0xA9).size() == 2; }));
}

TEST_F(ZutaSession, ASubscriberMayReleaseItFromWithinAnEvent)
{
    struct Owner {
        void OnEvent(void*, KXEvent code, void*, intptr_t)
        {
            if (code == KXEvent::PacketReceived && ++frames == 1)
                session.Reset();
        }
        KXPtr<IKXStream> session = KXMake<CZUTAStreamLive>();
        std::atomic<int> frames = 0;
    } owner;
    m_device.Change([](sim::Options& options) { options.livePace = sim::Pace::FullSpeed; });
    owner.session->Connect(&owner, KXCallback<&Owner::OnEvent>);
    m_device.HoldMedia(true);
    ASSERT_EQ(owner.session->Open(CKXUrl(LiveUrl())), kOk);
    m_device.HoldMedia(false);
    ASSERT_TRUE(WaitFor([&] { return owner.frames > 0; }));
    EXPECT_TRUE(AllLinksClose());
    EXPECT_EQ(owner.frames, 1);
}

TEST_F(ZutaSession, ATimeSpanStartsByItselfAndOutlivesRefusals)
{
    AddRecording({.channel = 1, .start = kStart, .clip = m_clip});
    File file(m_device.Url(kSpan) + "&maintype=2&subtype = 9");
    ASSERT_TRUE(file.Hears("2116 2111"));
    EXPECT_EQ(file.Frames().size(), size_t(kClipFrames));
    EXPECT_EQ(Sent(0x03), Request("0:03 11:1400 13:0200 15:00A0CA60 19:03A0CA60 25:02 26:09", Credentials()));
    EXPECT_EQ(Sent(0x05), Request("0:05 11:00A0CA60"));
    EXPECT_EQ(Sent(0x15), Request("0:15 29:0101"));

    SetSessions({.refusals = {{0x06, 1}, {0x0A, 2}, {0x0F, 3}, {0x05, 4}}});
    file->Pause();
    file->Resume();
    file->SetBitrate(-2, 0);
    file->SetDirection(-1, 4);
    file->Seek(At(1));
    EXPECT_TRUE(file.Hears("2108:1 2109:2 2121:3 2113:4"));
    EXPECT_EQ(Sent(0x0F), Request("0:0F 11:FEFFFFFFFFFFFFFF"));
    EXPECT_EQ(Sent(0x15, 1), Request("0:15 29:FF04"));

    m_device.CutLinks();
    EXPECT_TRUE(file.Hears("2113:4 2104:-1"));
}

TEST_F(ZutaSession, ANamedFileStartsAtASeekThatComesAfterItsOpenReply)
{
    File file(AddRecording({.channel = 1, .start = kStart, .clip = m_clip}));
    ASSERT_FALSE(Sent(0x02).empty());
    EXPECT_TRUE(Stays([&] { return file.Events().empty(); }));
    EXPECT_EQ(file->Pause(), kWrongState);

    ASSERT_EQ(file->Seek(At(2)), kOk);
    ASSERT_TRUE(file.Hears("2116 2111"));
    EXPECT_EQ(file.Frames().front()->GetTime(), At(2));
    EXPECT_EQ(file.Frames().size(), 25u);
}

TEST_F(ZutaSession, ANameTravelsNumberByNumber)
{
    const std::string times = "filename=2_2024-3-5-10-0-0_2024-3-5-10-0-3_";
    File recording(m_device.Url("/mode=file&type=rec&" + times + "7_8_258_9_0_33_5"));
    EXPECT_TRUE(recording.Hears("2104:-20"));
    EXPECT_EQ(Sent(0x02),
              Request("0:02 11:1400 13:0200 15:00A0CA60 19:07 20:0201 25:09 26:08 27:01 28:03A0CA60", Credentials()));
    File picture(m_device.Url("/mode=file&type=pic&idx=6&" + times + "0_0_0_0_1_1_5"));
    EXPECT_EQ(Sent(0x02, 1), Request("0:02 11:1400 13:0200 15:00A0CA60 24:01 28:06", Credentials()));
}

TEST_F(ZutaSession, ABadUrlConnectsNothing)
{
    for (const char* path : {"/mode=real", "/idc=1&ids=0", "/idc=1", "/idc=1&ids=1&timeout=x"})
        EXPECT_EQ(KXMake<CZUTAStreamLive>()->Open(CKXUrl(m_device.Url(path))), kBadArgument) << path;
    const std::string span = kSpan;
    for (const std::string& path : {span, span + "&maintype=2", std::string("/mode=file&type=rec&filename=1_2"),
                                    std::string("/mode=file&type=rec&idc=1&ids=1&maintype=1")})
        EXPECT_EQ(KXMake<CZUTAStreamFile>()->Open(CKXUrl(m_device.Url(path))), kBadArgument) << path;
    EXPECT_TRUE(m_device.Connections().empty());
}

TEST_F(ZutaSession, ADeviceWithoutSessionsIsPlayedThroughTheLibrary)
{
    for (const std::string access : {"/ap=2", "/ap=3"}) {
        SetSessions({.setupStatus = 1});
        TurnNewProtocolOn(access);
        ASSERT_EQ(HeldDevice().WaitLogin(kInfinite), kOk);
        Tap live(LiveUrl() + access);
        ASSERT_EQ(live.Open(), kOk);
        EXPECT_TRUE(live.GetsFrames());
        EXPECT_EQ(live.Events().find("2101"), std::string::npos);
        EXPECT_FALSE(HeldDevice().IsNewProtocolOn());
        live->Stop();

        HeldDevice().SetNewProtocol(true);
        Tap file(AddRecording({.channel = 1, .start = kStart, .clip = m_clip}) + access, "IKXStreamFileR");
        ASSERT_EQ(file.Open(), kOk);
        ASSERT_EQ(file->Seek(At(2)), kOk);
        ASSERT_TRUE(file.Hears("2111"));
        EXPECT_EQ(file.Frames().size(), 25u);
    }
}

} // namespace
