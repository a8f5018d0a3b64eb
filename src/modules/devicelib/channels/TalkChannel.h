#pragma once

#include "devicelib/channels/Channel.h"
#include "devicelib/channels/FrameQueue.h"

namespace GX_LIB {

// The callback's value: a frame of the device's sound, or the end that the device has made (no data).
enum class TalkEvent { Sound, EndedByDevice };

// Two-way audio. The callback gets the bytes of each frame that the device sends, on the delivery thread.
class CDvrTalkChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    // Also the device's own close, after which it hears no more.
    int OnData(const DvrPacket& packet) override;
    void Deliver() override;
    void OnReconnect() override { m_frames.DropUnfinished(); }
    // The link that carries its sound is lost; a new login may bring it back.
    void OnDisconnect() override { m_isBroken = true; }
    // After a new login the device has forgotten the talk, so it is opened again on the rebound link. False when it
    // was closed, by either side.
    bool Resume() override;
    // Sends audio, whatever the option. 1 when all of it was queued, else 0; always 0 once the talk is broken.
    int SetOption(int option, const void* audio, int length) override;

private:
    void SendStop() override;

    CFrameQueue m_frames{CFrameQueue::Gate::None};
    std::atomic<bool> m_isBroken = false;
    std::atomic<bool> m_isEndedByDevice = false;
    std::atomic<bool> m_isEndToldOf = false;
};

} // namespace GX_LIB
