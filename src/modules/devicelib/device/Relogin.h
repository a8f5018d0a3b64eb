#pragma once

#include "devicelib/protocol/Packet.h"

#include <atomic>
#include <cstdint>

namespace GX_LIB {

class CDvrDevice;

// Logs in again once the main link has come back, then restores the sub-links and the streams. It goes a small step
// at a time, because one thread steps all devices.
class CRelogin {
public:
    explicit CRelogin(CDvrDevice& device) : m_device(device) {}

    // On any thread.
    void Restart() { m_state = State::SendLogin; }
    void Step();
    bool IsAccepted() const { return m_state >= State::BindSubLinks; }

private:
    enum class State { SendLogin, AwaitProbe, AwaitAnswer, ReadAnswer, BindSubLinks, ResumeChannels };

    void Begin();
    // A secure link is probed in plain mode first, and the login waits for the answer, or for the probe's time.
    void ProbeInPlain();
    void AwaitProbe();
    void SendLogin();
    void AwaitAnswer();
    void ReadAnswer();
    // The device may have gained or lost channels since the login before.
    void TakeChannelCount(int count, const Bytes& answer);
    void BindSubLinks();
    void ResumeChannels();

    CDvrDevice& m_device;
    std::atomic<State> m_state = State::SendLogin;
    uint64_t m_sentAt = 0;
    // The tick thread's: the link's secure mode while it is probed in plain mode.
    bool m_isProbing = false;
    int m_secureMode = 0;
    bool m_hasCheckBlock = false;
    int m_nextSubLink = 0;
};

} // namespace GX_LIB
