#include "devicelib/channels/PlainChannels.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

int CBackChannel::OnData(const DvrPacket& packet)
{
    AddCount(packet.Size());
    return Call(packet.All(), -1);
}

int CDvrStatiscChannel::GetOption(int, void* channel)
{
    auto* counted = static_cast<CDvrChannel*>(channel);
    if (!counted)
        return int(Device().TakeReceivedBytes());
    const int64_t bytes = counted->TakeCount();
    counted->StartCount();
    return int(bytes);
}

} // namespace GX_LIB
