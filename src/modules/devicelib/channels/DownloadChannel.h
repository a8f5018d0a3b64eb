#pragma once

#include "devicelib/channels/Channel.h"
#include "devicelib/channels/FrameQueue.h"

namespace GX_LIB {

// One recording or stored picture on its way from the device. The callback gets
//  - for a recording, a pointer to each frame's CAutoBufferPtr, and answers an SdkDataAnswer;
//  - for a picture, each packet's body, on the network worker, with the value kSdkDataPicture;
//  - at the end, once everything else was taken, no data and the length kEndOfFile, once;
//  - when its link was lost before the end, once everything that came before was taken, no data and the length
//    kLinkLost.
// A device that has nothing to send answers with an end alone. An end before any data also answers the stop with which
// every transfer opens, so it counts only when no data follows it within kEmptyEndWaitMs.
class CDvrDownLoadChannel final : public CDvrChannel {
public:
    static constexpr int kEndOfFile = -1;
    static constexpr int kLinkLost = -2;
    static constexpr uint64_t kEmptyEndWaitMs = 3000;

    enum PauseValue : int { kPause = 0, kGoOn = 1, kStatePaused = 2, kStatePlaying = 3 };
    enum Option : int {
        kOptionPosition = 0,   // two 32-bit values
        kOptionSwitchFile = 1, // a DownloadRequest
    };

    // Whether an answer leaves the frame to be offered again.
    static bool IsRefusal(int answer);

    CDvrDownLoadChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param);

    int OnData(const DvrPacket& packet) override;
    void OnEndOfData() override;
    void Deliver() override;
    void OnReconnect() override { m_frames.DropUnfinished(); }
    void OnDisconnect() override;

    bool Pause(int value) override;
    bool Control(int code, int value) override;
    int SetOption(int option, const void* data, int length) override;
    // The number of frames, or of a picture's packets, received.
    uint64_t GetProgress() const override { return m_frames.TotalQueued() + m_picturePackets; }
    // Not while it is paused, or after the end.
    bool IsOverdue(uint64_t limitMs) const override;

private:
    // Finished: the end was delivered; only the data of another file starts a transfer again.
    enum class End { NothingReceived, EmptyEnd, Receiving, Reported, LinkLost, Finished };

    void SendStop() override;
    bool Send(Bytes packet);
    bool SwitchFile(const DownloadRequest& request);
    bool DeliverFrames();
    void MarkReceiving();
    // Whether an end that came before any data has stood long enough to be the device's answer.
    bool IsEmptyEndDue(End& end);

    const int m_channel;
    const bool m_isDirect;
    std::atomic<int> m_fileKind;
    CFrameQueue m_frames;
    std::atomic<uint64_t> m_picturePackets = 0;
    std::atomic<End> m_end = End::NothingReceived;
    std::atomic<uint64_t> m_emptyEndAt = 0;
    // When the device was last asked to send; 0 while it need not.
    std::atomic<uint64_t> m_askedAt = os::TickMs();

    os::Mutex m_requestLock;
    DvrRecordFileInfo m_file;
    bool m_isOpen = true;
    int m_playState = kStatePlaying;
};

} // namespace GX_LIB
