// The channels of live view.
#pragma once

#include "devicelib/channels/BitStatistics.h"
#include "devicelib/channels/Channel.h"
#include "devicelib/channels/FrameQueue.h"

namespace GX_LIB {

// One live stream. The callback gets a pointer to each frame's CAutoBufferPtr, and the frame's length.
class CDvrMediaChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    void Deliver() override;
    void OnReconnect() override { m_frames.DropUnfinished(); }
    bool Resume() override;
    bool Pause(int) override { return false; }

    // This channel always counts, and gives bytes per second.
    void StartCount() override {}
    void AddCount(size_t bytes) override { m_statistics.Add(bytes); }
    int64_t TakeCount() override { return int64_t(m_statistics.Rate()); }

private:
    void SendStop() override { SendState(false); }
    bool SendState(bool open);

    CFrameQueue m_frames{CFrameQueue::Gate::Live};
    CBitStatistics m_statistics;
};

// Several channels in one picture. The callback gets each packet's body, on the network worker.
class CDvrPreviewChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override { return CountUnlessRefused(packet, Call(packet.Body())); }

private:
    void SendStop() override;
};

// What a media request for this channel has to restate. The caller holds the link lock until it is sent.
MediaSituation DescribeMedia(CDvrDevice& device, int channel);

} // namespace GX_LIB
