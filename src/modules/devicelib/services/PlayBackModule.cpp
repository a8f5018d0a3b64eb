#include "devicelib/services/PlayBackModule.h"

#include "devicelib/channels/DownloadChannel.h"
#include "devicelib/protocol/Records.h"

namespace GX_LIB {

namespace {

// The download channel's callback, which the channel never runs twice at once.
class PlayBackSink {
public:
    PlayBackSink(const PlayBackCallbacks& callbacks, int totalKb) : m_callbacks(callbacks), m_totalKb(totalKb) {}

    int operator()(CDvrChannel& channel, const void* item, int length, int kind)
    {
        if (length == CDvrDownLoadChannel::kEndOfFile || length == CDvrDownLoadChannel::kLinkLost) {
            ReportProgress(channel, length == CDvrDownLoadChannel::kEndOfFile ? kSdkProgressEnd : kSdkProgressLinkLost);
            return kSdkDataTaken;
        }

        const int answer =
            m_callbacks.onItem ? m_callbacks.onItem(&channel, kind, item, length, m_callbacks.dataUser) : kSdkDataTaken;
        if (answer == kSdkDataPause || answer == kSdkDataResume)
            channel.Pause(answer == kSdkDataPause ? CDvrDownLoadChannel::kPause : CDvrDownLoadChannel::kGoOn);
        // A picture's bytes are not offered twice.
        if (kind == kSdkDataPicture)
            Consume(channel, kind, {static_cast<const uint8_t*>(item), size_t(length)});
        else if (!CDvrDownLoadChannel::IsRefusal(answer))
            Consume(channel, kind, FrameBytes(*static_cast<const CAutoBufferPtr*>(item)));
        return answer;
    }

private:
    void Consume(CDvrChannel& channel, int kind, ByteSpan bytes)
    {
        if (m_callbacks.onData)
            m_callbacks.onData(&channel, kind, bytes.data(), int(bytes.size()), m_callbacks.dataUser);
        m_bytes += int64_t(bytes.size());
        if (m_bytes / 1024 < m_totalKb)
            ReportProgress(channel, int(m_bytes / 1024));
    }

    void ReportProgress(CDvrChannel& channel, int reachedKb) const
    {
        if (m_callbacks.onProgress)
            m_callbacks.onProgress(&channel, m_totalKb, reachedKb, m_callbacks.progressUser);
    }

    PlayBackCallbacks m_callbacks;
    int m_totalKb;
    int64_t m_bytes = 0;
};

} // namespace

SdkHandle CDvrPlayBackModule::PlayBackByTime(CDvrDevice& device, DvrRecordFileInfo file, const SdkDateTime& start,
                                             const SdkDateTime& end, const PlayBackCallbacks& callbacks)
{
    if (!callbacks.onItem && !callbacks.onData)
        return FailWith(SDK_ERR_PARAMETER);

    const int totalKb = ClipRecordFile(file, start, end);
    const bool isPicture = file.trailingPosition == kSdkDataPicture;
    if (isPicture)
        file.hasExplicitEnd = 1;
    const DownloadRequest request{.file = file, .stopsAtEndTime = !isPicture, .isDirect = isPicture};
    return OpenStream(device, DvrChannelType::Download,
                      {.callback = PlayBackSink(callbacks, totalKb), .values = request});
}

int CDvrPlayBackModule::Pause(SdkHandle play, bool pause)
{
    const std::optional<Stream> stream = Find(play);
    if (!stream)
        return SDK_ERR_INVALID_HANDLE;
    return stream->channel->Pause(pause ? CDvrDownLoadChannel::kPause : CDvrDownLoadChannel::kGoOn)
               ? SDK_OK
               : SDK_ERR_PLAY_CONTROL;
}

int CDvrPlayBackModule::Control(SdkHandle play, int code, int value)
{
    const std::optional<Stream> stream = Find(play);
    if (!stream)
        return SDK_ERR_FAILED;
    return stream->channel->Control(code, value) ? SDK_OK : SDK_ERR_PLAY_CONTROL;
}

std::optional<uint64_t> CDvrPlayBackModule::GetProgress(SdkHandle play) const
{
    const std::optional<Stream> stream = Find(play);
    return stream ? std::optional(stream->channel->GetProgress()) : std::nullopt;
}

} // namespace GX_LIB
