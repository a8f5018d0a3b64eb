/*
 * Tests the alarm subscription of a login, from start to stop and across a lost link. The
 * simulated device counts the subscription requests and sends alarms; the SDK's message callback
 * passes what arrives to the fixture, which collects it for comparison.
 */
#include "SdkFixture.h"

#include "devicelib/ServiceSdk.h"

namespace GX_LIB {
namespace {

class Listen : public SdkFixture {
protected:
    static constexpr size_t kSubscriptions = 57;

    void SetUp() override
    {
        SdkFixture::SetUp();
        SDK_SetReconnectCallback([](SdkHandle, const char*, int, void*) {}, nullptr);
        SDK_SetMessageCallback(&OnMessage, this);
        Login({});
    }

    void TearDown() override
    {
        // The login ends first and the callback is cleared afterwards, so a message that comes in
        // meanwhile still finds its handler and a living fixture.
        SdkFixture::TearDown();
        SDK_SetMessageCallback(nullptr, nullptr);
    }

    // Keeps the type in front of the block.
    static void OnMessage(int type, SdkHandle device, const uint8_t* data, int length, const char* address, int port,
                          void* user)
    {
        auto& self = *static_cast<Listen*>(user);
        EXPECT_EQ(std::tuple(device, std::string(address), port),
                  std::tuple(self.m_handle, "127.0.0.1", self.m_sim->Port()));
        const Bytes message = Word(type) + Bytes(data, data + length);
        Frames::Add(device, 0, message.data(), int(message.size()), &self.m_frames);
    }

    void ExpectMotionToArrive()
    {
        const size_t before = m_frames.Count();
        // Alarm 9 must produce no message. If it did, either the count or the last message below
        // would not match.
        m_sim->SendAlarm(9, Word(1));
        m_sim->SendAlarm(2, Word(5));
        ASSERT_TRUE(WaitFor([&] { return m_frames.Count() == before + 1; }));
        // The mask 5 has bits 0 and 2 set, which become a 1 in bytes 0 and 2 of the 32-byte block.
        EXPECT_EQ(m_frames.All().back(), Word(0x2102) + Wire("0:01 2:01", 32));
    }
};

TEST_F(Listen, DeliversAlarmsBetweenTheFirstStartAndTheStop)
{
    EXPECT_FALSE(SDK_StopListen(m_handle));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_INVALID_HANDLE);
    EXPECT_TRUE(SDK_StartListen(m_handle));
    EXPECT_TRUE(SDK_StartListen(m_handle));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x68) >= kSubscriptions; }));
    ExpectMotionToArrive();

    EXPECT_TRUE(SDK_StopListen(m_handle));
    m_sim->SendAlarm(2, Word(5));
    // Two starts, yet still 57 requests, so the second did not subscribe again. The one message is
    // from before the stop.
    EXPECT_TRUE(Stays([&] { return m_frames.Count() == 1 && m_sim->Count(0x68) == kSubscriptions; }));
    ExpectNoViolations();
}

TEST_F(Listen, SurvivesALostLinkAndEndsWithTheLogin)
{
    ASSERT_TRUE(SDK_StartListen(m_handle));
    ASSERT_TRUE(WaitFor([&] { return m_sim->Count(0x68) == kSubscriptions; }));
    m_sim->CutLinks();
    ASSERT_TRUE(WaitFor([&] {
        // Each poll moves the clock on by 100 ms, so the wait for the new link passes quickly. The
        // full set of subscriptions must then be sent once more.
        os::AdvanceClock(100);
        return m_sim->Count(0x68) >= 2 * kSubscriptions;
    }));
    ExpectMotionToArrive();
    EXPECT_TRUE(SDK_Logout(m_handle));
    EXPECT_FALSE(SDK_StartListen(m_handle));
}

} // namespace
} // namespace GX_LIB
