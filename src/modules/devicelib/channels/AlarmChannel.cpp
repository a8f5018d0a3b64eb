#include "devicelib/channels/AlarmChannel.h"

#include "devicelib/device/Device.h"
#include "devicelib/protocol/Alarms.h"

namespace GX_LIB {

int CDvrAlarmChannel::OnData(const DvrPacket& packet)
{
    AddCount(packet.Size());
    const DvrDeviceInfo device = Device().Info().Record();
    const std::optional<DvrAlarm> alarm = DvrReadAlarm(packet, Param().channel, {device.channelCount, device.countA});
    return alarm ? Call(alarm->data, alarm->kind) : -1;
}

int CDvrAlarmChannel::GetOption(int, void* mode)
{
    if (mode)
        *static_cast<int*>(mode) = Param().channel;
    return 0;
}

} // namespace GX_LIB
