#pragma once

#include "devicelib/services/EventQueue.h"
#include "devicelib/services/Module.h"

namespace GX_LIB {

// Queues the alarms of the devices that listen. A device listens for as long as it has an alarm channel.
class CDvrAlarmModule final : public IDvrModule {
public:
    explicit CDvrAlarmModule(CEventQueue& events) : m_events(events) {}

    int StartListen(CDvrDevice& device);
    int StopListen(CDvrDevice& device);

    // The logouts that follow end all listening.
    int Stop() override { return SDK_OK; }
    int DropDevice(CDvrDevice& device) override;

private:
    int OnAlarm(CDvrDevice& device, int kind, ByteSpan data);

    CEventQueue& m_events;
};

} // namespace GX_LIB
