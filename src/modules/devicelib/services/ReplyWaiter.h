#pragma once

#include "devicelib/device/Device.h"

namespace GX_LIB {

// One request and the first reply to it.
class CReplyWaiter {
public:
    // Copies a callback's data into bytes that outlive the call.
    using Copier = Bytes (*)(const void* data, int length);
    static Bytes CopyBytes(const void* data, int length);

    // Opens a channel with a callback of its own, waits, and closes it. With a wait of 0 the channel is left open and
    // the reply is dropped. Gives 0, SDK_ERR_OPEN_CHANNEL or SDK_ERR_TIMEOUT.
    int Ask(CDvrDevice& device, DvrChannelType type, DvrOpenParam param, int waitMs, Copier copy = &CopyBytes);

    // What the channel gave its callback.
    const Bytes& Data() const { return m_data; }
    int Value() const { return m_value; }

private:
    COSEvent m_answered;
    Bytes m_data;
    int m_value = 0;
};

} // namespace GX_LIB
