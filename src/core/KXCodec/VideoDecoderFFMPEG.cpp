#include "KXCodec/VideoDecoderFFMPEG.h"

#include "kxbase/KXLog.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int64_t k720p = 1280 * 720;
constexpr int64_t k1080p = 1920 * 1080;
constexpr int64_t kHugePicture = 10'500'000;
constexpr float kHighFrameRate = 35;

// What is left for further decoders, in pixels.
std::atomic<int64_t> g_budget = 32 * k1080p;

bool TakeFromBudget(int64_t pixels)
{
    int64_t left = g_budget;
    while (left >= pixels && !g_budget.compare_exchange_weak(left, left - pixels)) {
    }
    return left >= pixels;
}

// Each thread holds back a picture, which at a low frame rate is a long delay.
int ThreadsForLargePictures(float frameRate, bool isHugeH265, int extra, int processors)
{
    extra += isHugeH265 ? 2 : 0;
    if (frameRate > float(processors + extra))
        return processors + extra;
    const int rate = int(frameRate);
    if (isHugeH265)
        return rate + 2 + extra;
    return rate <= 3 ? 1 : rate <= 5 ? 2 : rate <= 16 ? rate - 4 : rate;
}

} // namespace

int AutomaticThreadCount(const VideoDecoderSettings& settings, int processors)
{
    const int64_t pixels = int64_t(settings.width) * settings.height;
    const bool isH265 = settings.kind == kCodecH265;
    const int extra = settings.frameRate > kHighFrameRate ? 2 : 0;
    if (pixels < k720p)
        return settings.strategy == 0 ? 1 : 1 + extra;
    if (pixels <= k1080p && settings.strategy == 0)
        return isH265 && settings.frameRate >= kHighFrameRate ? 2 : 1;
    if (pixels <= k1080p)
        return 2 + extra;
    if (pixels <= 3 * k1080p)
        return std::min(processors, 4) + extra;
    return ThreadsForLargePictures(settings.frameRate, isH265 && pixels > kHugePicture, extra, processors);
}

int IVideoDecoderFFMPEG::Open(const VideoDecoderSettings& settings)
{
    const int64_t pixels = int64_t(settings.width) * settings.height;
    if (!TakeFromBudget(pixels))
        return kBudgetUsedUp;
    const int result = OpenContext(FindVideoDecoder(settings.kind), [&](AVCodecContext& context) {
        const int processors = std::max(int(std::thread::hardware_concurrency()), 1);
        context.thread_count =
            settings.threadCount > 0 ? settings.threadCount : AutomaticThreadCount(settings, processors);
        // Frame threads would each hold a picture and its references, and hold back one picture more: nine
        // pictures for four threads, 50 MB a stream at 4 megapixels. Slice threads share one picture.
        context.thread_type = FF_THREAD_SLICE;
    });
    if (result != kOk) {
        g_budget += pixels;
        KX_Log("IVideoDecoderFFMPEG::Open failed (%d), codec = %d, width = %d, height = %d\n", result, settings.kind,
               settings.width, settings.height);
        return result;
    }
    m_pixels = pixels;
    m_awaitsKeyFrame = true;
    KX_Log("IVideoDecoderFFMPEG::Open---->codec = %d, width = %d, height = %d, fps = %f, threadnum = %d, "
           "strategy = %d, delay = %d, threadType = %d\n",
           settings.kind, settings.width, settings.height, settings.frameRate, m_context->thread_count,
           settings.strategy, m_context->delay, m_context->thread_type);
    return kOk;
}

void IVideoDecoderFFMPEG::Close()
{
    ICodecFFMPEG::Close();
    m_sent.clear();
    g_budget += std::exchange(m_pixels, 0);
}

int IVideoDecoderFFMPEG::SendPacket(const CKXFrame& frame)
{
    // No picture is held back for longer than the standards' reordering and the threads' delay.
    constexpr int kLongestReordering = 32;

    if (!IsOpen() || !frame.packet)
        return IsOpen() ? kBadArgument : kWrongState;
    if (m_awaitsKeyFrame && !frame.packet->IsKeyKind())
        return kBadData;
    // With threads, an error may be that of an earlier packet, so this one counts as sent.
    if (const int result = SendPayload(*frame.packet, m_nextTag); result != kOk && result != kFailed)
        return result;
    m_awaitsKeyFrame = false;
    m_sent.erase(m_sent.begin(), m_sent.lower_bound(m_nextTag - kLongestReordering - m_context->thread_count));
    m_sent[m_nextTag++] = frame;
    return kOk;
}

int IVideoDecoderFFMPEG::ReceiveFrame(CKXFrame& frame)
{
    if (!IsOpen())
        return kWrongState;
    while (FFmpegPtr<AVFrame> decoded = TakeFrame()) {
        // A stream may change its size without a key frame, and the budget counts what is really made.
        const int64_t pixels = int64_t(decoded->width) * decoded->height;
        if (pixels > m_pixels && !TakeFromBudget(pixels - m_pixels))
            return kBudgetUsedUp;
        m_pixels = std::max(m_pixels, pixels);
        const auto sent = m_sent.extract(decoded->pts);
        if (!sent)
            continue;
        frame = sent.mapped();
        frame.picture = ToPicture(std::move(decoded));
        return frame.picture ? kOk : kOutOfMemory;
    }
    return kEmpty;
}

int IVideoDecoderFFMPEG::Flush()
{
    if (!IsOpen())
        return kWrongState;
    ff.avcodec_flush_buffers(m_context.get());
    m_sent.clear();
    return kOk;
}
