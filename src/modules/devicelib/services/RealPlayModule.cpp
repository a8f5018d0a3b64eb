#include "devicelib/services/RealPlayModule.h"

#include "devicelib/protocol/FramePack.h"

namespace GX_LIB {

namespace {

// The user's callback of one stream, which changes only between two calls.
class DataSink {
public:
    void Set(SdkRealDataCallback callback, void* user)
    {
        std::lock_guard lock(m_lock);
        m_callback = callback;
        m_user = user;
    }

    int Give(CDvrChannel& channel, ByteSpan bytes)
    {
        std::lock_guard lock(m_lock);
        if (m_callback)
            m_callback(&channel, kSdkDataFrame, bytes.data(), int(bytes.size()), m_user);
        return 1;
    }

private:
    os::Mutex m_lock;
    SdkRealDataCallback m_callback = nullptr;
    void* m_user = nullptr;
};

// 0 for a play type that is no preview.
int PreviewGroupSize(int playType, int channelCount)
{
    switch (playType) {
    case kPlayPreviewAll: return channelCount;
    case kPlayPreview1: return 1;
    case kPlayPreview4: return 4;
    case kPlayPreview6: return 6;
    case kPlayPreview8: return 8;
    case kPlayPreview9: return 9;
    case kPlayPreview12: return 12;
    case kPlayPreview16: return 16;
    default: return 0;
    }
}

} // namespace

SdkHandle CDvrRealPlayModule::StartRealPlay(CDvrDevice& device, int channel, int stream, int linkType)
{
    const auto sink = std::make_shared<DataSink>();
    const auto onFrame = [sink](CDvrChannel& from, const void* frame, int, int) {
        return sink->Give(from, FrameBytes(*static_cast<const CAutoBufferPtr*>(frame)));
    };
    return OpenStream(device, DvrChannelType::Media,
                      {onFrame, channel, stream, linkType == kLinkDefault ? kLinkTcp : linkType}, sink);
}

SdkHandle CDvrRealPlayModule::StartPreview(CDvrDevice& device, int channel, int playType)
{
    const int channelCount = device.Info().ChannelCount();
    const int groupSize = PreviewGroupSize(playType, channelCount);
    if (channel < 0 || channel >= channelCount || groupSize == 0)
        return FailWith(SDK_ERR_PARAMETER);

    const auto sink = std::make_shared<DataSink>();
    const auto onBody = [sink](CDvrChannel& from, const void* body, int length, int) {
        return sink->Give(from, {static_cast<const uint8_t*>(body), size_t(length)});
    };
    return OpenStream(device, DvrChannelType::Preview,
                      {.callback = onBody, .values = PreviewGroup{groupSize, channel / groupSize}}, sink);
}

int CDvrRealPlayModule::SetDataCallback(SdkHandle play, SdkRealDataCallback callback, void* user)
{
    const std::optional<Stream> stream = Find(play);
    if (!stream)
        return SDK_ERR_INVALID_HANDLE;
    std::static_pointer_cast<DataSink>(stream->state)->Set(callback, user);
    return SDK_OK;
}

// Sent without a channel: nobody wants the answer, and a channel would refuse a second request at the same moment.
void CDvrRealPlayModule::MakeKeyFrame(CDvrDevice& device, int channel, int stream)
{
    if (channel >= 0)
        DvrSendRequest(device, BuildConfigRequest(kSetKeyFrame, channel, stream, {}));
}

} // namespace GX_LIB
