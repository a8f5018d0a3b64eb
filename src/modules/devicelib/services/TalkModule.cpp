#include "devicelib/services/TalkModule.h"

#include "devicelib/channels/TalkChannel.h"
#include "devicelib/services/ConfigModule.h"

namespace GX_LIB {

namespace {

constexpr int kDefaultEncodeType = 0;
constexpr int kPreferredEncodeType = 1;
constexpr int kLastEncodeType = 5;

// None when the device lists no format at all.
std::optional<int> AskEncodeType(CDvrDevice& device)
{
    constexpr int kWaitMs = 500;
    constexpr size_t kListHeadSize = 32;
    constexpr size_t kMostFormats = 16;

    Bytes reply(kListHeadSize + kMostFormats * sizeof(SdkTalkFormat));
    int length = 0;
    if (CDvrConfigModule::QueryInfo(device, kInfoTalkFormats, reply, length, kWaitMs) < 0 ||
        size_t(length) < kListHeadSize || (length - kListHeadSize) % sizeof(SdkTalkFormat) != 0)
        return kDefaultEncodeType;

    const FieldView list(ByteSpan(reply).first(length));
    const size_t count = list.U8(0);
    if (count == 0)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i)
        if (list.U16(kListHeadSize + i * sizeof(SdkTalkFormat)) == kPreferredEncodeType)
            return kPreferredEncodeType;
    return kDefaultEncodeType;
}

std::optional<int> ResolveEncodeType(CDvrDevice& device, int wanted)
{
    if (wanted == kSdkTalkAskDevice)
        return AskEncodeType(device);
    return wanted <= kLastEncodeType ? wanted : kDefaultEncodeType;
}

} // namespace

SdkHandle CDvrTalkModule::StartTalk(CDvrDevice& device, void* user, SdkTalkCallback onAudio, int talkValue)
{
    SdkTalkFormat format{};
    device.GetInfo(kItemTalkFormat, &format, sizeof(format));
    const std::optional<int> type = ResolveEncodeType(device, format.encodeType);
    if (!type)
        return FailWith(SDK_ERR_OPEN_CHANNEL);

    const auto onFrame = [onAudio, user](CDvrChannel& talk, const void* frame, int length, int event) {
        const int source = TalkEvent(event) == TalkEvent::EndedByDevice ? kSdkTalkEndedByDevice : kSdkAudioFromDevice;
        if (onAudio)
            onAudio(&talk, static_cast<const uint8_t*>(frame), length, source, user);
        return 0;
    };
    const TalkValues talk{talkValue, uint32_t(*type << 16 | *type), format.bitsPerSample, int(format.sampleRate)};
    return OpenStream(device, DvrChannelType::Talk, {.callback = onFrame, .values = talk});
}

int CDvrTalkModule::SendData(SdkHandle talk, ByteSpan audio)
{
    const std::optional<Stream> stream = Find(talk);
    int sent = SDK_ERR_FAILED;
    if (stream && !audio.empty())
        sent = stream->channel->SetOption(0, audio.data(), int(audio.size())) == 1 ? int(audio.size()) : 0;
    if (sent <= 0)
        DvrSetLastError(sent);
    return sent;
}

bool CDvrTalkModule::StopTalk(SdkHandle talk)
{
    return Succeeded(CloseStream(talk) == SDK_OK ? SDK_OK : SDK_ERR_FAILED);
}

} // namespace GX_LIB
