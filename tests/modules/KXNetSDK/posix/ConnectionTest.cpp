// What a page hears of a device through the connection object of ISetConnection, and how often the device is asked
// for a login.
#include "Fixture.h"
#include "KXMedia/KXDevice.h"
#include "kxbase/KXSettings.h"

using namespace test;

namespace {

// A page's listener: it hears only the event codes.
class Listener {
public:
    // Connect runs in the body, when the lock and the string are already built, because a listener
    // that comes late is told the present state and may be called right away.
    explicit Listener(IKXDevice& device) : m_device(device) { m_device.Connect(this, KXCallback<&Listener::OnState>); }
    ~Listener() { m_device.Disconnect(this, KXCallback<&Listener::OnState>); }

    std::string Heard() const
    {
        const std::lock_guard lock(m_lock);
        return m_heard;
    }

    // Compares the whole history, so one event too many fails it, but it returns at the first
    // match. A test that must rule out later events reads Heard() again after some time.
    [[nodiscard]] ::testing::AssertionResult Hears(const std::string& all) const
    {
        if (WaitFor([&] { return Heard() == all; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "heard " << Heard();
    }

private:
    void OnState(void*, KXEvent code, void*, intptr_t)
    {
        const std::lock_guard lock(m_lock);
        // The first code gets no space before it, so 4101 followed by 4102 reads "4101 4102".
        m_heard += (m_heard.empty() ? "" : " ") + std::to_string(int(code));
    }

    IKXDevice& m_device;
    mutable std::mutex m_lock;
    std::string m_heard;
};

class ZutaConnection : public ZutaFixture {
protected:
    // As the control opens it: the keys, if any, then the URL.
    KXPtr<IKXDevice> OpenConnection(const std::string& url, const char* encrypt = nullptr,
                                    const char* decrypt = nullptr)
    {
        // The keys go in before Open because users with equal keys share a login; set later, they
        // would move an open connection from one login to another.
        KXPtr<IKXDevice> connection = KXCore_Create<IKXDevice>(IKXDevice::kPluginName, url.c_str());
        connection->SetCredentials(encrypt, decrypt);
        // EXPECT rather than ASSERT, since a fatal assertion can't stand in a function that
        // returns a value.
        EXPECT_EQ(connection->Open(CKXUrl(url)), kOk);
        return connection;
    }

    // Live video, with the keys given before it starts.
    static void OpenLive(Tap& tap, const char* encrypt, const char* decrypt)
    {
        tap->SetKeys(encrypt, decrypt, nullptr);
        tap.Open();
        // A failure here leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(tap.Hears("2116"));
    }

    // A minute of the test clock, in steps that let the library's ticks run.
    void LetAMinutePass()
    {
        constexpr int kStepMs = 1000;
        // Sixty steps with a Sleep(20) after each, so a minute of the clock costs about 1.2
        // seconds of sleeping.
        for (int passed = 0; passed < 60'000; passed += kStepMs) {
            os::AdvanceClock(kStepMs);
            os::Sleep(20);
        }
    }

    // URLs made afterwards hold the new one.
    void ChangePassword()
    {
        m_device.Change([](sim::Options& options) { options.password = "changed"; });
    }
};

TEST_F(ZutaConnection, APageHearsOnlyTheDevicesOwnStateAndALateListenerHearsItToo)
{
    // Channel 9 lies beyond the four that the device reports, so this view fails while the login
    // stays good.
    Tap live(LiveUrl()), missing(LiveUrl(9));
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    live.Open();
    ASSERT_TRUE(live.Hears("4101 2116"));
    const Listener late(*connection);
    EXPECT_TRUE(late.Hears("4101"));

    missing.Open();
    // As a signed int 0x80000005 reads -2147483643. The failure belongs to the view alone: the
    // listener's history below has no trace of it.
    ASSERT_TRUE(missing.Hears("2104:" + std::to_string(int(0x80000005))));
    m_device.CutLinks();
    ASSERT_TRUE(late.Hears("4101 4102"));
    EXPECT_TRUE(Listener(*connection).Hears("4102"));
    ASSERT_TRUE(live.HearsTheDeviceReturn());
    EXPECT_TRUE(late.Hears("4101 4102 4103"));
    const Listener later(*connection);
    // After the return a newcomer is told 4101, not 4103: it gets the present state and not the
    // way there.
    EXPECT_TRUE(later.Hears("4101"));
}

// The device drops the link while the library still asks it for its details.
TEST_F(ZutaConnection, ALinkLostAsTheLoginEndsIsToldAfterTheLogin)
{
    bool hasCut = false;
    m_device.Intercept([&](const sim::Request& request) -> std::optional<sim::Bytes> {
        // The command is compared first, so the flag is set by the first 0xA0 and not by an
        // earlier request. Later ones pass untouched, which lets the new login finish.
        if (request.Command() == 0xA0 && !std::exchange(hasCut, true))
            m_device.CutLinks();
        return std::nullopt;
    });
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    const Listener listener(*connection);
    Tap live(LiveUrl());
    live.Open();
    // The cut falls inside the login, yet 4101 has to come before 4102.
    EXPECT_TRUE(listener.Hears("4101 4102"));
    EXPECT_TRUE(live.HearsTheDeviceReturn());
    EXPECT_TRUE(listener.Hears("4101 4102 4103"));
}

TEST_F(ZutaConnection, AWrongPasswordIsToldOnceAsARefusalAndNotTriedAgain)
{
    // Taken before the password changes, as is the view's URL, so both carry the old one.
    const std::string url = m_device.Url();
    Tap live(LiveUrl());
    ChangePassword();
    const KXPtr<IKXDevice> connection = OpenConnection(url);
    const Listener early(*connection);
    live.Open();
    ASSERT_TRUE(live.Hears("4101:-29"));
    // The view gets the refusal with its reason, 4101:-29, while the page hears the plain 4102
    // that a lost link gives too.
    EXPECT_TRUE(early.Hears("4102"));
    const Listener late(*connection);
    EXPECT_TRUE(late.Hears("4102"));

    LetAMinutePass();
    // One request for two users: the view joined the connection's refused login instead of asking
    // again.
    EXPECT_EQ(m_device.Count(kLoginCommand), 1u);
    EXPECT_EQ(early.Heard(), "4102");
}

TEST_F(ZutaConnection, ANewLoginAfterACutStopsAtAWrongPasswordAndGoesOnWhileTheDeviceIsBusy)
{
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    Tap live(LiveUrl());
    live.Open();
    ASSERT_TRUE(live.Hears("4101 2116"));
    const Listener listener(*connection);

    // A reason that is neither the name nor the password.
    static constexpr uint8_t kBusy = 6;
    // Set before the cut, or the first new login could still succeed.
    m_device.Change([](sim::Options& options) { options.refuseLogin = kBusy; });
    m_device.CutLinks();
    ASSERT_TRUE(WaitFor([&] {
        os::Sleep(50);
        os::AdvanceClock(700);
        // The first login counts as one, so four means at least three tries refused as busy. The
        // page hears nothing of them.
        return m_device.Count(kLoginCommand) >= 4;
    }));
    EXPECT_EQ(listener.Heard(), "4101 4102");

    // Both options change in one call; between two calls a retry could get in with the old
    // password.
    m_device.Change([](sim::Options& options) {
        options.refuseLogin.reset();
        options.password = "changed";
    });
    // The second 4102 is the refusal of the password, which ends the retries.
    ASSERT_TRUE(listener.Hears("4101 4102 4102"));
    EXPECT_TRUE(live.Hears("4101 2116 4102 4101:-29"));
    // The number of busy tries varies with timing, so the count is taken here and compared after
    // the minute.
    const size_t logins = m_device.Count(kLoginCommand);
    LetAMinutePass();
    EXPECT_EQ(m_device.Count(kLoginCommand), logins);
    EXPECT_EQ(listener.Heard(), "4101 4102 4102");
}

TEST_F(ZutaConnection, EachUserLogsInAndLogsInAgainWithItsOwnKeysAndEqualKeysShareALogin)
{
    Tap keyed(LiveUrl());
    OpenLive(keyed, "first", "second");
    // As IDeviceOpen and ISetConnection make it.
    const KXPtr<IKXDevice> bare = OpenConnection(m_device.Url());
    const Listener bareListener(*bare);
    ASSERT_TRUE(bareListener.Hears("4101"));
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);

    // An empty key stands for the default one, as on the link.
    const std::string fallback = KX_GetDefaultKey();
    Tap alike(LiveUrl(2));
    OpenLive(alike, "first", "second");
    // Spelling out the default key leads to the same login as giving none, so the count stays at
    // two.
    KXPtr<IKXDevice> defaulted = OpenConnection(m_device.Url(), fallback.c_str(), fallback.c_str());
    EXPECT_TRUE(Listener(*defaulted).Hears("4101"));
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);
    EXPECT_EQ(m_device.Count(kLoginCommand), 2u);

    m_device.CutLinks();
    ASSERT_TRUE(keyed.HearsTheDeviceReturn());
    EXPECT_TRUE(bareListener.Hears("4101 4102 4103"));
    // Two logins before the cut and two after it, although four users came back.
    EXPECT_EQ(m_device.AcceptedLogins(), 4u);
    EXPECT_TRUE(keyed.GetsFrames() && alike.GetsFrames());

    // The last user without keys leaves, and only its login ends.
    defaulted.Reset();
    EXPECT_TRUE(bare->Close() == kOk && WaitFor([&] { return m_device.OpenConnections(sim::Role::Main) == 1; }));
    EXPECT_TRUE(keyed.GetsFrames() && alike.GetsFrames());
}

TEST_F(ZutaConnection, AUserWhoseKeysChangeTakesTheLoginOfItsNewKeys)
{
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    const Listener listener(*connection);
    ASSERT_TRUE(listener.Hears("4101"));
    Tap keyed(LiveUrl());
    OpenLive(keyed, "first", "second");
    EXPECT_EQ(m_device.AcceptedLogins(), 2u);

    // The login without keys has no user left.
    EXPECT_EQ(connection->SetCredentials("first", "second"), kOk);
    EXPECT_TRUE(WaitFor([&] { return m_device.OpenConnections(sim::Role::Main) == 1; }));
    EXPECT_EQ(connection->GetChannelCount(), 4);
    m_device.CutLinks();
    ASSERT_TRUE(keyed.HearsTheDeviceReturn());
    // The move to the other login told the page nothing: its history holds the first 4101 and then
    // just the cut and the return.
    EXPECT_TRUE(listener.Hears("4101 4102 4103"));

    // A view plays on from the login of its new keys, and its old one goes with its last user.
    keyed.Forget();
    EXPECT_EQ(keyed->SetKeys("third", "fourth", nullptr), kOk);
    EXPECT_TRUE(keyed.Hears("4101 2116"));
    EXPECT_TRUE(keyed.GetsFrames());
    // Two logins at first, one more after the cut, when a single login was left, and one for the
    // new keys.
    EXPECT_EQ(m_device.AcceptedLogins(), 4u);
    EXPECT_TRUE(connection->Close() == kOk && WaitFor([&] { return m_device.OpenConnections(sim::Role::Main) == 1; }));
    EXPECT_TRUE(keyed.GetsFrames());
}

TEST_F(ZutaConnection, APlayEndsWhenTheNewLoginAfterACutIsRefused)
{
    m_device.Change([](sim::Options& options) { options.playbackPace = sim::Pace::RealTime; });
    Tap live(LiveUrl());
    live.Open();
    ASSERT_TRUE(live.Hears("4101 2116"));
    // Ten minutes at real pace keep the play running when the links are cut.
    Tap file(AddRecording({.start = kStart, .clip = m_clip, .seconds = 600}), "IKXStreamFileR");
    file.Open();
    file->Start();
    ASSERT_TRUE(file.GetsFrames());

    ChangePassword();
    m_device.CutLinks();
    ASSERT_TRUE(WaitFor([&] {
        os::Sleep(50);
        os::AdvanceClock(700);
        return live.Events().ends_with("4101:-29");
    }));
    // In order: the play begins, the link is lost, the new login is refused, the play ends, and
    // the failure repeats the refusal's -29.
    EXPECT_TRUE(file.Hears("2116 4102 4101:-29 2111 2104:-29"));
    const size_t frames = file.Frames().size();
    LetAMinutePass();
    EXPECT_EQ(file.Frames().size(), frames);
    // The links close although both taps still exist, so a refused login leaves no connection
    // behind.
    EXPECT_TRUE(AllLinksClose());
}

} // namespace
