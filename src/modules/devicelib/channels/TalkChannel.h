#pragma once

#include "devicelib/channels/Channel.h"
#include "devicelib/channels/FrameQueue.h"

namespace GX_LIB {

// Two-way audio. The callback gets the bytes of each frame that the device sends, on the delivery thread.
class CDvrTalkChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    void Deliver() override;
    void OnReconnect() override { m_frames.DropUnfinished(); }
    // The device ends a talk with the link that carries its sound.
    void OnDisconnect() override { m_isBroken = true; }
    // Sends audio, whatever the option. 1 when all of it was queued, else 0; always 0 once the talk is broken.
    int SetOption(int option, const void* audio, int length) override;

private:
    void SendStop() override;

    CFrameQueue m_frames{CFrameQueue::Gate::None};
    std::atomic<bool> m_isBroken = false;
};

} // namespace GX_LIB
