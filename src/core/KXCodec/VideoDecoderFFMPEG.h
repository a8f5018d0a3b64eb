#pragma once

#include "KXCodec/CodecFFMPEG.h"
#include "KXMedia/KXFrame.h"

#include <map>

struct VideoDecoderSettings {
    int kind = kCodecNone;
    int width = 0;
    int height = 0;
    float frameRate = 0;
    int strategy = 1;
    int threadCount = 0;
};

// The thread count for settings that leave it open.
int AutomaticThreadCount(const VideoDecoderSettings& settings, int processors);

// One stream of one size. While it is open it holds its pixels of the process-wide budget.
class IVideoDecoderFFMPEG final : public ICodecFFMPEG {
public:
    ~IVideoDecoderFFMPEG() override { Close(); }

    int Open(const VideoDecoderSettings& settings);
    void Close() override;
    // kBadData before the first key frame; kBusy when a picture must be received first.
    int SendPacket(const CKXFrame& frame);
    // The picture, with the packets and the flag that were sent for it. kEmpty when there is none, kBudgetUsedUp for
    // a picture larger than the budget has room for.
    int ReceiveFrame(CKXFrame& frame);
    int Flush();

private:
    int64_t m_pixels = 0;
    bool m_awaitsKeyFrame = true;
    // By a tag that FFmpeg carries from packet to picture: pictures come in another order, and some never come.
    std::map<int64_t, CKXFrame> m_sent;
    int64_t m_nextTag = 0;
};
