// What a page hears of a device through the connection object of ISetConnection, and how often the device is asked
// for a login.
#include "Fixture.h"
#include "KXMedia/KXDevice.h"

using namespace test;

namespace {

// A page's listener: it hears only the event codes.
class Listener {
public:
    explicit Listener(IKXDevice& device) : m_device(device) { m_device.Connect(this, KXCallback<&Listener::OnState>); }
    ~Listener() { m_device.Disconnect(this, KXCallback<&Listener::OnState>); }

    std::string Heard() const
    {
        const std::lock_guard lock(m_lock);
        return m_heard;
    }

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
        m_heard += (m_heard.empty() ? "" : " ") + std::to_string(int(code));
    }

    IKXDevice& m_device;
    mutable std::mutex m_lock;
    std::string m_heard;
};

class ZutaConnection : public ZutaFixture {
protected:
    KXPtr<IKXDevice> OpenConnection(const std::string& url)
    {
        KXPtr<IKXDevice> connection = KXCore_Create<IKXDevice>(IKXDevice::kPluginName, url.c_str());
        EXPECT_EQ(connection->Open(CKXUrl(url)), kOk);
        return connection;
    }

    // A minute of the test clock, in steps that let the library's ticks run.
    void LetAMinutePass()
    {
        constexpr int kStepMs = 1000;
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
    Tap live(LiveUrl()), missing(LiveUrl(9));
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    live.Open();
    ASSERT_TRUE(live.Hears("4101 2116"));
    const Listener late(*connection);
    EXPECT_TRUE(late.Hears("4101"));

    missing.Open();
    ASSERT_TRUE(missing.Hears("2104:" + std::to_string(int(0x80000005))));
    m_device.CutLinks();
    ASSERT_TRUE(late.Hears("4101 4102"));
    EXPECT_TRUE(Listener(*connection).Hears("4102"));
    ASSERT_TRUE(live.HearsTheDeviceReturn());
    EXPECT_TRUE(late.Hears("4101 4102 4103"));
    const Listener later(*connection);
    EXPECT_TRUE(later.Hears("4101"));
}

// The device drops the link while the library still asks it for its details.
TEST_F(ZutaConnection, ALinkLostAsTheLoginEndsIsToldAfterTheLogin)
{
    bool hasCut = false;
    m_device.Intercept([&](const sim::Request& request) -> std::optional<sim::Bytes> {
        if (request.Command() == 0xA0 && !std::exchange(hasCut, true))
            m_device.CutLinks();
        return std::nullopt;
    });
    const KXPtr<IKXDevice> connection = OpenConnection(m_device.Url());
    const Listener listener(*connection);
    Tap live(LiveUrl());
    live.Open();
    EXPECT_TRUE(listener.Hears("4101 4102"));
    EXPECT_TRUE(live.HearsTheDeviceReturn());
    EXPECT_TRUE(listener.Hears("4101 4102 4103"));
}

TEST_F(ZutaConnection, AWrongPasswordIsToldOnceAsARefusalAndNotTriedAgain)
{
    const std::string url = m_device.Url();
    Tap live(LiveUrl());
    ChangePassword();
    const KXPtr<IKXDevice> connection = OpenConnection(url);
    const Listener early(*connection);
    live.Open();
    ASSERT_TRUE(live.Hears("4101:-29"));
    EXPECT_TRUE(early.Hears("4102"));
    const Listener late(*connection);
    EXPECT_TRUE(late.Hears("4102"));

    LetAMinutePass();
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
    m_device.Change([](sim::Options& options) { options.refuseLogin = kBusy; });
    m_device.CutLinks();
    ASSERT_TRUE(WaitFor([&] {
        os::Sleep(50);
        os::AdvanceClock(700);
        return m_device.Count(kLoginCommand) >= 4;
    }));
    EXPECT_EQ(listener.Heard(), "4101 4102");

    m_device.Change([](sim::Options& options) {
        options.refuseLogin.reset();
        options.password = "changed";
    });
    ASSERT_TRUE(listener.Hears("4101 4102 4102"));
    EXPECT_TRUE(live.Hears("4101 2116 4102 4101:-29"));
    const size_t logins = m_device.Count(kLoginCommand);
    LetAMinutePass();
    EXPECT_EQ(m_device.Count(kLoginCommand), logins);
    EXPECT_EQ(listener.Heard(), "4101 4102 4102");
}

} // namespace
