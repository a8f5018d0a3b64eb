#pragma once

#include "devicelib/device/Transport.h"
#include "devicelib/services/AlarmModule.h"
#include "devicelib/services/ConfigModule.h"
#include "devicelib/services/ControlModule.h"
#include "devicelib/services/EventQueue.h"
#include "devicelib/services/PlayBackModule.h"
#include "devicelib/services/RealPlayModule.h"
#include "devicelib/services/TalkModule.h"
#include "devicelib/services/UpgradeModule.h"

namespace GX_LIB {

// The one object behind the C interface: the modules, the logged-in devices, and the event and tick threads.
class CDvrManager {
public:
    static CDvrManager& Instance();

    // Counted. Both give 0 or an SdkError; Init gives SDK_ALREADY_STARTED but for the first time.
    int Init(SdkDisconnectCallback onDisconnect, void* user);
    int Cleanup();
    void SetNetParams(const SdkNetParams& params);
    bool HasTransport() const { return m_transport != nullptr; }

    // The caller gives the address, the credentials and the way; the manager's settings give the rest.
    // Sets the last error when it gives no handle.
    SdkHandle Login(DvrLoginParams params, SdkDeviceInfo& info, int& loginError);
    int Logout(CDvrDevice& device);
    // The device of a handle, held. For an unknown one it gives none and sets the last error.
    KXPtr<CDvrDevice> CheckDevice(SdkHandle handle) const;

    CEventQueue& Events() { return m_events; }
    CDvrRealPlayModule& RealPlay() { return m_realPlay; }
    CDvrPlayBackModule& PlayBack() { return m_playBack; }
    CDvrConfigModule& Config() { return m_config; }
    CDvrUpgradeModule& Upgrade() { return m_upgrade; }
    CDvrAlarmModule& Alarm() { return m_alarm; }
    CDvrTalkModule& Talk() { return m_talk; }
    CDvrControlModule& Control() { return m_control; }

private:
    CDvrManager() = default;

    bool Start();
    int Stop();
    void Drop(CDvrDevice& device);
    void TickThreadProc();

    os::Mutex m_startLock;
    int m_startCount = 0;
    std::optional<os::FineTimerResolution> m_timerResolution;
    std::atomic<const DvrTransportTable*> m_transport = nullptr;
    std::atomic<int> m_indirectLoginWaitMs = 5000;
    std::atomic<uint8_t> m_loginOption = 0;

    CDeviceList m_devices;
    CEventQueue m_events{m_devices};
    COSThread m_tickThread;

    CDvrRealPlayModule m_realPlay;
    CDvrPlayBackModule m_playBack;
    CDvrConfigModule m_config;
    CDvrUpgradeModule m_upgrade;
    CDvrAlarmModule m_alarm{m_events};
    CDvrTalkModule m_talk;
    CDvrControlModule m_control;
    // Started, stopped and told of logouts in this order.
    const std::vector<IDvrModule*> m_modules{&m_realPlay, &m_playBack, &m_upgrade, &m_alarm, &m_talk};
};

} // namespace GX_LIB
