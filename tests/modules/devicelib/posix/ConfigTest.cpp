/*
 * Tests how device states, configurations and information are queried, against a simulated device
 * that is given its answers at login. The queries go through CDvrConfigModule or the SDK functions
 * and write into a buffer of the caller. Buffers are filled with a known byte beforehand, so the
 * tests also see what a query leaves alone and what it does when the buffer is too small.
 */
#include "SdkFixture.h"

#include "devicelib/services/ConfigModule.h"

namespace GX_LIB {
namespace {

constexpr int kWaitMs = 30'000;

class DeviceConfig : public SdkFixture {
protected:
    using Answer = std::pair<int, Bytes>;

    // The result, and as much of a buffer of 0xEE as the query says it has filled.
    Answer State(int command, size_t size)
    {
        Bytes buffer(size, 0xEE);
        // A query has to set the length even when it fails: the resize below would throw on -1,
        // and the failures expected in these tests compare with an empty buffer.
        int length = -1;
        const int result = CDvrConfigModule::QueryDevState(Device(), command, buffer, length, kWaitMs);
        buffer.resize(length);
        return {result, buffer};
    }
};

TEST_F(DeviceConfig, StatesComeFromTheAbilityItems)
{
    Login({.abilityItems = Item(117, Bytes(52, 1)) + Item(101, Bytes(24, 2)) + Item(119, Bytes(72, 3)) +
                           Item(104, Wire("31:80")) + Item(777, {4, 5}),
           .information = {{27, Copy(AsBytes("01::5::6::7"))}, {33, Word(9)}, {17, {8}}},
           .channels = std::vector<sim::Channel>(6),
           .extraChannels = 2});
    // Code, buffer size, and the expected result with its bytes. Code 43 leaves its first two
    // bytes as the caller had them yet counts them in the length; code 61 cuts an item of 72 bytes
    // to 64; code 148 splits six channels into 4 + 2 extra ones. Item 777 is handed out as it is,
    // but fails if its two bytes do not fit.
    const std::tuple<int, size_t, Answer> cases[] = {
        {17, 4, {0, {8}}},
        {33, 4, {0, Word(9)}},
        {40, 1, {0, {1}}},
        {43, 24, {0, Bytes{2, 0xEE} + Bytes(22, 2)}},
        {49, 47, {SDK_ERR_PARAMETER, {}}},
        {49, 48, {0, Wire("0'SIM0000001", 48)}},
        {50, 48, {0, Copy(AsBytes("Simulated recorder"))}},
        {54, 16, {-1, {}}},
        {58, 52, {0, Bytes(4, 1) + Bytes(48)}},
        {61, 64, {0, Bytes(64, 3)}},
        {104, 32, {0, Wire("31:80")}},
        {148, 8, {0, Word(4) + Word(2)}},
        {289, 48, {0, Wire("0:01 4:05 8:06 12:07", 48)}},
        {777, 9, {0, {4, 5}}},
        {777, 1, {-1, {}}},
        {778, 9, {-1, {}}},
    };
    for (const auto& [command, size, answer] : cases)
        EXPECT_EQ(State(command, size), answer) << command;
    // Item 104 was given 0x80 in byte 31, its last, which is the bit meant here.
    EXPECT_EQ(Device().Info().Number(kItemAbility104TopBit), 1u);

    SdkExtraChannels record;
    std::fill_n(record.bytes, 24, 0xEE);
    int length = 0;
    ASSERT_TRUE(SDK_QueryDevInfo(m_handle, &record, &length));
    // Of the 24 bytes filled above, only 12 to 16 may keep their 0xEE. The vectors must also agree
    // in size, so the length has to cover the whole record.
    EXPECT_EQ(Copy(record.bytes), Wire("0:02 12:EEEEEEEEEE", length));
}

TEST_F(DeviceConfig, AnOlderDeviceAnswersInText)
{
    Login({.extendedAbilities = false});
    m_sim->Intercept([](const sim::Request& request) {
        if (request.Command() == 0x23)
            return Wire("0:E3 8:01 12:000102");
        // Byte 8 of the request holds the code asked for. Code 26 (0x1A) gets a text, the others a
        // reply that repeats the code and says nothing more.
        return request[8] == 26 ? WithBody("0:B4 8:1A", Copy(AsBytes("NTP::AdjustSysTime&&AutoRegister::Login")))
                                : sim::Packet(0xB4, {{8, request[8]}});
    });
    EXPECT_EQ(State(26, 2048), Answer(0, Wire("8:01 20:01", 2048)));
    EXPECT_EQ(State(42, 20), Answer(0, Wire("0:01", 20)));
    EXPECT_EQ(State(56, 12), Answer(0, Wire("0:02", 12)));
    // Little-endian, so the buffer holds 01 01 01 02.
    EXPECT_EQ(State(46, 4), Answer(0, Word(0x02010101)));
    EXPECT_EQ(State(41, 24), Answer(-1, {}));

    Bytes pairs(12);
    int states = 0;
    // This query returns 1 on success, not 0 as the others do.
    EXPECT_EQ(CDvrConfigModule::QueryDevState(Device(), 305, pairs, states, kWaitMs), 1);
    EXPECT_EQ(std::pair(states, pairs), std::pair(2, Wire("4:010001 8:02", 12)));
}

TEST_F(DeviceConfig, OnlyTheAbilityBitsAreAConfiguration)
{
    Login({.items = {{271, Bytes(32, 6)}}});
    Bytes buffer(32, 0xEE);
    int size = -1;
    EXPECT_FALSE(SDK_GetDevConfig(m_handle, 155, buffer.data(), 32, &size, kSdkDefaultWait));
    // The failed call has cleared the 0xEE bytes and set the size to 0, so nothing stale is left
    // to be taken for a configuration.
    EXPECT_EQ(std::tuple(SDK_GetLastError(), size, buffer), std::tuple(-1, 0, Bytes(32)));
    EXPECT_FALSE(SDK_GetDevConfig(m_handle, 177, buffer.data(), 16, &size, kSdkDefaultWait));
    EXPECT_EQ(SDK_GetLastError(), SDK_ERR_PARAMETER);
    EXPECT_TRUE(SDK_GetDevConfig(m_handle, 177, buffer.data(), 32, &size, kSdkDefaultWait));
    EXPECT_EQ(std::pair(size, buffer), std::pair(32, Bytes(32, 6)));
}

TEST_F(DeviceConfig, RepliesThatAreTooLongOrTooLateAreNotCopied)
{
    Login({.information = {{3, Bytes(5, 1)}}});
    Bytes buffer(4);
    int length = 0;
    for (int code : {-1, 9, 19, 24, 34, 59})
        EXPECT_EQ(CDvrConfigModule::QueryInfo(Device(), code, buffer, length, kWaitMs), SDK_ERR_PARAMETER) << code;
    EXPECT_EQ(CDvrConfigModule::QueryInfo(Device(), 3, buffer, length, kWaitMs), SDK_ERR_NO_VALUE);
    // The length tells the caller that 5 bytes were needed, while the buffer of 4 stays untouched.
    EXPECT_EQ(std::pair(length, buffer), std::pair(5, Bytes(4)));

    m_sim->Stall(true);
    EXPECT_EQ(CDvrConfigModule::QueryInfo(Device(), 7, buffer, length, 20), SDK_ERR_TIMEOUT);
    m_sim->Stall(false);
    // The reply to the query that timed out may still arrive now. It must not be taken for the
    // answer to this one.
    EXPECT_EQ(CDvrConfigModule::QueryInfo(Device(), 3, buffer, length, kWaitMs), SDK_ERR_NO_VALUE);
    EXPECT_EQ(buffer, Bytes(4));
}

} // namespace
} // namespace GX_LIB
