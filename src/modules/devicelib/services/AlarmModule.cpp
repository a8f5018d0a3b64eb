#include "devicelib/services/AlarmModule.h"

#include "devicelib/protocol/Alarms.h"

namespace GX_LIB {

int CDvrAlarmModule::StartListen(CDvrDevice& device)
{
    const auto onAlarm = [this](CDvrChannel& channel, const void* data, int length, int kind) {
        return OnAlarm(channel.Device(), kind, AsSpan(data, length));
    };
    // The device refuses a second alarm channel.
    device.OpenChannel(DvrChannelType::Alarm, {onAlarm, kListenExtended});
    return device.FindChannel({DvrChannelType::Alarm}) ? SDK_OK : SDK_ERR_FAILED;
}

int CDvrAlarmModule::StopListen(CDvrDevice& device)
{
    const KXPtr<CDvrChannel> channel = device.FindChannel({DvrChannelType::Alarm});
    if (!channel)
        return SDK_ERR_INVALID_HANDLE;
    return channel->Close() ? SDK_OK : SDK_ERR_CLOSE_CHANNEL;
}

int CDvrAlarmModule::DropDevice(CDvrDevice& device)
{
    StopListen(device);
    return SDK_OK;
}

int CDvrAlarmModule::OnAlarm(CDvrDevice& device, int kind, ByteSpan data)
{
    std::optional<DvrAlarmBlock> block = DvrMakeAlarmBlock(kind, data);
    if (!block)
        return -1;
    m_events.QueueMessage({&device, device.Host(), device.Port(), block->type, std::move(block->data)});
    return 1;
}

} // namespace GX_LIB
