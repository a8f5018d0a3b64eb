// For tests of the zuta sessions, and of what a device does with its new-protocol option on.
#pragma once

#include "Fixture.h"
#include "KXNetSDK/manager/ZUTAManager.h"
#include "modules/devicelib/Wire.h"

namespace test {

using GX_LIB::Bytes;
using GX_LIB::Wire;
using GX_LIB::operator+;

class SessionFixture : public ZutaFixture {
protected:
    void TearDown() override
    {
        m_held.reset();
        ZutaFixture::TearDown();
    }

    // For the URLs of the device that allow sessions.
    void TurnNewProtocolOn(const std::string& path = "/ap=2")
    {
        m_held.reset();
        ASSERT_EQ(KXNetSDK_GetManager()->GetDevice(m_held, m_device.Url(path)), kOk);
        m_held->SetNewProtocol(true);
    }

    IZUTADevice& HeldDevice() const { return *m_held; }

    void Refuse(uint8_t command, uint8_t status)
    {
        m_device.Change([&](sim::Options& options) { options.sessions.refusals[command] = status; });
    }

    void SetSessions(const sim::SessionOptions& sessions)
    {
        m_device.Change([&](sim::Options& options) { options.sessions = sessions; });
    }

    // Waits for the request. Its time is checked, and made zero.
    Bytes Sent(uint8_t command, size_t index = 0) const
    {
        if (!WaitFor([&] { return m_device.SessionRequests(command).size() > index; }))
            return {};
        Bytes bytes = m_device.SessionRequests(command)[index].bytes;
        if (command != kProbeCommand) {
            EXPECT_NEAR(double(ByteReader(bytes).Skip(1).I64()), double(CKXTime::NowLocal().ToTimeT()), 600);
            std::fill_n(bytes.begin() + 1, 8, 0);
        }
        return bytes;
    }

    // With its check block.
    static Bytes Request(const std::string& fields, const Bytes& body = {}) { return Wire(fields) + body + Bytes(32); }
    static Bytes Reply(const std::string& fields) { return Wire("9:20 " + fields, 64); }
    static Bytes Credentials() { return Wire("0'admin&&secret 14'C0000", 20); }

private:
    ZUTADevicePtr m_held;
};

} // namespace test
