#include "KXMedia/KXAudio.h"
#include "SessionFixture.h"
#include "support/Crowd.h"

#include <atomic>
#include <thread>

using namespace test;

namespace {

// An open talk, and what it emits.
class Talker {
public:
    explicit Talker(const std::string& text) : m_talk(KXCore_Create<IKXAudioTalk>(IKXAudioTalk::kName, text.c_str()))
    {
        const CKXUrl url(text);
        m_talk->Connect(this, KXCallback<&Talker::OnEvent>);
        EXPECT_EQ(m_talk->Open(&url, 0, 0, 0), kOk);
    }

    IKXAudioTalk* operator->() const { return m_talk.Get(); }
    int Say(int codec) const { return m_talk->SendAudio(KX_CreateAudioPacket(codec, Bytes(160, 0x5A)).Get()); }

    // As " 2119:8 2116": the codec or the error follows the code.
    std::string Events() const
    {
        const std::lock_guard lock(m_lock);
        return m_events;
    }

    [[nodiscard]] bool Hears(const std::string& last) const
    {
        return WaitFor([&] { return Events().ends_with(last); });
    }

    std::string Sound() const
    {
        const std::lock_guard lock(m_lock);
        return m_sound;
    }

private:
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        const std::lock_guard lock(m_lock);
        if (code == KXEvent::PacketReceived) {
            m_sound += AsText(static_cast<CPacket*>(data)->Payload());
            return;
        }
        const auto* message = static_cast<const CKXMsg*>(data);
        m_events += " " + std::to_string(int(code));
        if (const intptr_t number = message->GetValue() + message->first)
            m_events += ":" + std::to_string(number);
    }

    mutable std::mutex m_lock;
    std::string m_events;
    std::string m_sound;
    const KXPtr<IKXAudioTalk> m_talk;
};

class ZutaTalk : public SessionFixture {
protected:
    void SetUp() override
    {
        m_device.Change([](sim::Options& options) { options.talkAudio = Bytes(800, 0x2A); });
    }

    Bytes Heard(size_t index) const
    {
        return WaitFor([&] { return m_device.TalkPackets().size() > index; }) ? m_device.TalkPackets()[index] : Bytes();
    }

    void ExpectSoundBothWays(const Talker& talker, size_t index = 0) const
    {
        ASSERT_TRUE(talker.Hears("2116"));
        EXPECT_EQ(talker.Say(kCodecG711A), kOk);
        EXPECT_EQ(Heard(index), Wire("0:000001F00E02A000", 8) + Bytes(160, 0x5A));
        EXPECT_TRUE(WaitFor([&] { return talker.Sound().starts_with(std::string(480, 0x2A)); }));
    }
};

TEST_F(ZutaTalk, GoesThroughTheLibraryOnceTheLoginHasEnded)
{
    m_device.Stall(true);
    const Talker first(m_device.Url("/talk/idc=2"));
    EXPECT_EQ(first.Say(kCodecG711A), kWrongState);
    m_device.Stall(false);
    ExpectSoundBothWays(first);
    EXPECT_EQ(first.Say(kCodecH264), kBadArgument);

    const Talker second(m_device.Url("/talk/idc=3"));
    first->Close();
    EXPECT_EQ(first.Say(kCodecG711A), kWrongState);
    EXPECT_EQ(second.Say(kCodecG711A), kOk);
    EXPECT_FALSE(Heard(1).empty());
    second->Close();
    EXPECT_TRUE(AllLinksClose());
}

TEST_F(ZutaTalk, ATalkWhoseKeysChangeGoesOnWithTheLoginOfItsNewKeysWhileItSends)
{
    const Talker talker(m_device.Url("/talk/idc=2"));
    ExpectSoundBothWays(talker);
    // No keys are the default ones.
    EXPECT_EQ(talker->SetCredentials(nullptr, nullptr, nullptr), kOk);
    const std::string before = talker.Events();

    std::atomic<bool> isSaying = true;
    std::thread sender([&] {
        while (isSaying)
            talker.Say(kCodecG711A), os::Sleep(1);
    });
    EXPECT_EQ(talker->SetCredentials("first", "second", "third"), kOk);
    EXPECT_TRUE(talker.Hears(before + " 4101 2116")) << talker.Events();
    isSaying = false;
    sender.join();
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);
    EXPECT_TRUE(WaitFor([&] { return m_device.OpenConnections(sim::Role::Main) == 1; }));
    const size_t heard = m_device.TalkPackets().size();
    EXPECT_EQ(talker.Say(kCodecG711A), kOk);
    EXPECT_FALSE(Heard(heard).empty());
}

TEST_F(ZutaTalk, ATalkThroughTheLibraryComesBackAfterANewLoginOrSaysThatItIsBroken)
{
    const Talker talker(m_device.Url("/talk/idc=2"));
    ExpectSoundBothWays(talker);

    // Every link: the library logs in again.
    m_device.CutLinks();
    ASSERT_TRUE(talker.Hears("4102"));
    ASSERT_TRUE(WaitFor([&] {
        os::Sleep(50);
        os::AdvanceClock(700);
        return talker.Events().ends_with("4103 2116");
    }));
    const size_t heard = m_device.TalkPackets().size();
    EXPECT_EQ(talker.Say(kCodecG711A), kOk);
    EXPECT_EQ(Heard(heard), Wire("0:000001F00E02A000", 8) + Bytes(160, 0x5A));

    // The link of the device's sound alone: the talk is over.
    m_device.CutLinks(sim::Role::Service);
    ASSERT_TRUE(WaitFor([&] { return talker.Say(kCodecG711A) == kFailed; }));
    EXPECT_TRUE(talker.Hears("2104:-1"));
    EXPECT_EQ(talker.Say(kCodecG711A), kFailed);
    EXPECT_TRUE(Stays([&] { return talker.Events().ends_with("4103 2116 2104:-1"); }));
}

TEST_F(ZutaTalk, ATalkThatTheDeviceEndsIsReportedAndLetGo)
{
    for (const bool closesLink : {false, true}) {
        SCOPED_TRACE(closesLink);
        const Talker talker(m_device.Url("/talk/idc=2"));
        ExpectSoundBothWays(talker, m_device.TalkPackets().size());
        const size_t switches = m_device.Count(0xC0);
        ASSERT_EQ(m_device.EndTalks(closesLink), 1);
        EXPECT_TRUE(talker.Hears("2116 2104:-1"));
        EXPECT_TRUE(WaitFor([&] { return m_device.Count(0xC0) == switches + 1; }));
        EXPECT_EQ(talker.Say(kCodecG711A), kWrongState);
        EXPECT_TRUE(Stays([&] { return talker.Events().ends_with("2116 2104:-1"); }));
    }
    ExpectSoundBothWays(Talker(m_device.Url("/talk/idc=2")), m_device.TalkPackets().size());
}

TEST_F(ZutaTalk, GoesOverASession)
{
    TurnNewProtocolOn();
    const Talker talker(m_device.Url("/mode=real&idc=1&ids=1/talk/idc=2/ap=2/inner=1"));
    ExpectSoundBothWays(talker);
    EXPECT_EQ(Sent(0xA9), Wire("0:A9 9:02"));
    EXPECT_EQ(Sent(0x0B), Request("0:0B 11:1400 13:0200", Credentials()));
    EXPECT_EQ(Sent(0x0C), Request("0:0C 11:0200 13:01 15:401F 17:01"));
    EXPECT_EQ(Sent(0x0D), Request("0:0D 11:0200 13:01 17:01"));
    EXPECT_EQ(Sent(0xA2), Wire("0:A2 11:A8") + Heard(0));

    EXPECT_EQ(talker->Control(0), kOk);
    EXPECT_EQ(Sent(0x0D, 1), Request("0:0D 11:0200 17:01"));
    EXPECT_TRUE(Talker(m_device.Url("/talk/ap=2")).Hears("2119:4"));
    talker->Close();
    EXPECT_TRUE(AllLinksClose());
}

TEST_F(ZutaTalk, ASessionTakesTheCodecAndTheFormThatTheDeviceAsksFor)
{
    const struct {
        sim::SessionOptions device;
        const char* events;
        uint8_t index;
        int codec;
        Bytes head;
    } cases[] = {
        {{.talkAbilities = 0x11}, "2119:8 2116", 4, kCodecPcm, Wire("0:000001F00C02A000", 8)},
        {{.talkAbilities = 0x06}, "2119:5 2116", 1, kCodecG711U, Wire("0:000001F00A02A000", 8)},
        {{.talkAbilities = 0x40, .rawTalkAudio = true}, "2116", 0, kCodecG711A, Wire("0:000001E3A0000000", 8)},
    };
    TurnNewProtocolOn();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SetSessions(cases[i].device);
        const Talker talker(m_device.Url("/talk/idc=0/ap=2"));
        ASSERT_TRUE(talker.Hears(cases[i].events));
        EXPECT_EQ(sim::Get16(Sent(0x0C, i), 11), 0xFFFFu);
        EXPECT_EQ(Sent(0x0C, i).at(14), cases[i].index);
        talker.Say(cases[i].codec);
        EXPECT_TRUE(AsText(Heard(i)).starts_with(AsText(cases[i].head))) << i;
    }
}

TEST_F(ZutaTalk, ARefusalIsReportedOrAnsweredByTheLibrary)
{
    TurnNewProtocolOn();
    const std::string url = m_device.Url("/talk/ap=2");
    Refuse(0x0B, 11);
    EXPECT_TRUE(Talker(url).Hears("2104:-27"));
    SetSessions({.setupCommand = 0x64});
    EXPECT_TRUE(Talker(url).Hears("2104:-8"));

    SetSessions({.setupStatus = 1});
    ExpectSoundBothWays(Talker(url));
    EXPECT_EQ(m_device.AcceptedLogins(), 1u);
}

// Closes or lets go of the talk in its callback when it hears of a break, on whichever thread tells it; or first waits
// for another thread that asks the talk something.
struct BreakCloser {
    enum class Act { Close, Release, AskAnotherThread };

    void OnEvent(void*, KXEvent code, void*, intptr_t)
    {
        if (code == KXEvent::SourceStarted)
            hasStarted = true;
        if (code != KXEvent::SourceFailed || failures++ != 0)
            return;
        while (holdUntil && !*holdUntil)
            std::this_thread::yield();
        if (act == Act::AskAnotherThread)
            std::thread([&] { EXPECT_EQ(talk->Control(1), kOk); }).join();
        if (act == Act::Release)
            talk.Reset();
        else
            talk->Close();
        hasActed = true;
    }

    Act act = Act::Close;
    // Perhaps its last reference.
    KXPtr<IKXAudioTalk> talk;
    // Its call waits for it, so that the others' reference has gone when it acts.
    const std::atomic<bool>* holdUntil = nullptr;
    std::atomic<bool> hasStarted = false;
    std::atomic<int> failures = 0;
    std::atomic<bool> hasActed = false;
};

// A send that finds the talk broken tells of it on the sending thread with no lock of the talk held, and its
// subscriber may end the talk there, let go of its last reference, or wait for another thread that asks the talk.
TEST_F(ZutaTalk, ASubscriberMayCloseOrReleaseTheTalkAsASendTellsOfItsBreakWhileOthersComeAndGo)
{
    const test::Watchdog watchdog;
    for (const BreakCloser::Act act :
         {BreakCloser::Act::Close, BreakCloser::Act::Release, BreakCloser::Act::AskAnotherThread}) {
        SCOPED_TRACE(int(act));
        const std::string text = m_device.Url("/talk/idc=2");
        std::atomic<bool> isOver = false;
        std::atomic<bool> haveOthersGone = false;
        BreakCloser closer{.act = act,
                           .talk = KXCore_Create<IKXAudioTalk>(IKXAudioTalk::kName, text.c_str()),
                           .holdUntil = &haveOthersGone};
        IKXAudioTalk* const talk = closer.talk.Get();
        talk->Connect(&closer, KXCallback<&BreakCloser::OnEvent>);
        const CKXUrl url(text);
        ASSERT_EQ(talk->Open(&url, 0, 0, 0), kOk);
        ASSERT_TRUE(WaitFor([&] { return closer.hasStarted.load(); }));

        KXPtr<IKXAudioTalk> forOthers = closer.talk;
        std::thread others([&] {
            while (closer.failures == 0 && !isOver) {
                BreakCloser other;
                forOthers->Connect(&other, KXCallback<&BreakCloser::OnEvent>);
                forOthers->Disconnect(&other, KXCallback<&BreakCloser::OnEvent>);
            }
            forOthers.Reset();
            haveOthersGone = true;
        });
        m_device.CutLinks(sim::Role::Service);
        const KXPtr<CPacket> sound = KX_CreateAudioPacket(kCodecG711A, Bytes(160, 0x5A));
        // Each send is made by a holder of the talk, which a callback of the last send may have let go of.
        EXPECT_TRUE(WaitFor([&] { return closer.hasActed || talk->SendAudio(sound.Get()) == kWrongState; }));
        isOver = true;
        others.join();
        EXPECT_EQ(closer.failures, 1);
        if (act != BreakCloser::Act::Release) {
            EXPECT_EQ(talk->SendAudio(sound.Get()), kWrongState);
            talk->Disconnect(&closer, KXCallback<&BreakCloser::OnEvent>);
            closer.talk.Reset();
        }
        EXPECT_TRUE(AllLinksClose());
    }
}

} // namespace
