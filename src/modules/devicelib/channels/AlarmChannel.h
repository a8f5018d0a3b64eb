#pragma once

#include "devicelib/channels/Channel.h"

namespace GX_LIB {

// The callback gets the data of each DvrAlarm, with its kind as the value, on the network worker.
class CDvrAlarmChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    // Writes the DvrListenMode to an int.
    int GetOption(int option, void* mode) override;
};

} // namespace GX_LIB
