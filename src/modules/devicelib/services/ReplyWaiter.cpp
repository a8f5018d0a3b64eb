#include "devicelib/services/ReplyWaiter.h"

namespace GX_LIB {

Bytes CReplyWaiter::CopyBytes(const void* data, int length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes ? Bytes(bytes, bytes + length) : Bytes();
}

int CReplyWaiter::Ask(CDvrDevice& device, DvrChannelType type, DvrOpenParam param, int waitMs, Copier copy)
{
    if (waitMs == 0) {
        // A channel without a callback would not read the abilities in the reply either.
        param.callback = [](CDvrChannel&, const void*, int, int) { return 1; };
        return device.OpenChannel(type, param) ? SDK_OK : SDK_ERR_OPEN_CHANNEL;
    }

    param.callback = [this, copy](CDvrChannel&, const void* data, int length, int value) {
        if (!m_answered.Wait(0)) {
            m_data = copy(data, length);
            m_value = value;
            m_answered.Set();
        }
        return 1;
    };
    const KXPtr<CDvrChannel> channel = device.OpenChannel(type, param);
    if (!channel)
        return SDK_ERR_OPEN_CHANNEL;
    const bool isAnswered = m_answered.Wait(waitMs);
    channel->Close();
    return isAnswered ? SDK_OK : SDK_ERR_TIMEOUT;
}

} // namespace GX_LIB
