// The short-lived channels that turn the replies to one request into calls of their callback, on the network worker.
#pragma once

#include "devicelib/channels/Channel.h"

namespace GX_LIB {

// For settings and one-shot commands. The callback gets the device's verdict as its length, and no data; for a raw
// command, the whole packet.
class CDvrConfigChannel : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    int SetOption(int option, const void* data, int length) override;
};

// For queries. The callback gets the reply's body, or by the sub-type the whole packet, an array of DvrRecordFileInfo
// or a DvrStateList.
class CDvrSearchChannel : public CDvrConfigChannel {
public:
    // The value that comes with the last part of a kQueryList reply; the others come with the total size.
    static constexpr int kLastPart = -1;

    using CDvrConfigChannel::CDvrConfigChannel;

    int OnData(const DvrPacket& packet) override;

private:
    int Answer(const DvrPacket& packet);
    int AnswerRecords(const DvrPacket& packet);
    int AnswerListPart(const DvrPacket& packet);
    int AnswerStates(const DvrPacket& packet);
    int AnswerInfo(const DvrPacket& packet);
    int AnswerOutputs(const DvrPacket& packet);

    uint32_t m_listBytes = 0;
};

class CDvrSearchChannel_DDNS final : public CDvrSearchChannel {
public:
    using CDvrSearchChannel::CDvrSearchChannel;

    int OnData(const DvrPacket& packet) override;
};

} // namespace GX_LIB
