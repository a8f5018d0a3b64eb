#include "devicelib/channels/Families.h"

#include "devicelib/channels/AlarmChannel.h"
#include "devicelib/channels/DownloadChannel.h"
#include "devicelib/channels/MediaChannel.h"
#include "devicelib/channels/PlainChannels.h"
#include "devicelib/channels/ReplyChannels.h"
#include "devicelib/channels/SmallChannels.h"
#include "devicelib/channels/TalkChannel.h"
#include "devicelib/channels/UpgradeChannel.h"
#include "devicelib/device/Device.h"

namespace GX_LIB {

namespace {

using Type = DvrChannelType;
using Opening = std::optional<DvrRequest>;

constexpr int kTransparentPorts = 3;

Opening Silently()
{
    return DvrRequest();
}

Opening Sending(DvrRequest request)
{
    return request.packets.empty() ? std::nullopt : Opening(std::move(request));
}

bool IsBelow(int number, int count)
{
    return number >= 0 && number < count;
}

bool IsAllOrBelow(int channel, int count)
{
    return channel == kAllChannels || IsBelow(channel, count);
}

// No stream is opened over UDP or multicast.
bool IsMediaOpenable(CDvrDevice& device, const DvrOpenParam& param)
{
    return IsAllOrBelow(param.channel, device.Info().LiveChannelCount()) &&
           (param.key == kLinkTcp || param.key == kLinkTcpV6);
}

Opening PrepareMedia(CDvrDevice& device, const DvrOpenParam& param)
{
    if (!IsMediaOpenable(device, param) || !device.Links().IsReady(param.channel))
        return std::nullopt;
    return Sending(BuildMediaRequest(DescribeMedia(device, param.channel), param.channel, param.subType, true));
}

bool IsDownloadable(CDvrDevice& device, const DownloadRequest& download)
{
    return IsBelow(download.file.channel, std::min(device.Info().RecordedChannelCount(), kAllChannels));
}

Opening PrepareQuery(CDvrDevice& device, const DvrOpenParam& param)
{
    const CDvrInfoStore& info = device.Info();
    if ((param.subType == kQueryRecords && !IsAllOrBelow(param.channel, info.ChannelCount())) ||
        (param.subType == kQueryRecordsWithExtra && !IsAllOrBelow(param.channel, info.RecordedChannelCount())))
        return std::nullopt;
    return Sending(BuildQuery(param.subType, param.channel, param.key, param.Get<QueryValues>()));
}

Opening PrepareConfig(const DvrOpenParam& param)
{
    if (param.subType == kSetNothing)
        return Silently();
    if (param.subType == kSetKeyFrame && param.channel < 0)
        return std::nullopt;
    return Sending(BuildConfigRequest(param.subType, param.channel, param.key, param.Get<ConfigValues>()));
}

// The stop comes first, in case the device still holds a transfer for the channel.
Opening PrepareDownload(CDvrDevice& device, const DownloadRequest& download)
{
    if (!IsDownloadable(device, download) || !device.Links().IsServiceReady())
        return std::nullopt;
    DvrRequest request(BuildPlayBackStop(download.file));
    request.packets.push_back(BuildPlayBackStart(download));
    return request;
}

Opening PreparePreview(CDvrDevice& device, PreviewGroup group)
{
    if (!device.Info().Record().canPreview)
        return std::nullopt;
    return Sending(BuildPreviewRequest(DescribeMedia(device, kAllChannels), group));
}

Opening PrepareTalk(CDvrDevice& device, const TalkValues& talk)
{
    if (!device.Info().Record().canTalk || !device.Links().IsServiceReady())
        return std::nullopt;
    return BuildTalkSwitch(talk, true);
}

Opening PrepareSnapshot(CDvrDevice& device, int channel)
{
    const bool isReady = IsBelow(channel, device.Info().LiveChannelCount()) && device.Links().IsReady(channel);
    return isReady ? Silently() : std::nullopt;
}

Opening PrepareTransparent(int port, int setting)
{
    return IsBelow(port, kTransparentPorts) ? Sending(BuildTransparentOpen(port, setting)) : std::nullopt;
}

} // namespace

std::optional<ChannelKey> StorageKey(Type type, const DvrOpenParam& param)
{
    switch (type) {
    case Type::Media:
        return IsBelow(param.subType, kStreamsPerChannel)
                   ? std::optional(ChannelKey{type, param.channel, param.subType})
                   : std::nullopt;
    case Type::Query: return ChannelKey{type, param.subType, param.key};
    case Type::Config:
    case Type::RawConfig:
    case Type::RawQuery: return ChannelKey{type, param.subType};
    case Type::Download: return ChannelKey{type, param.Get<DownloadRequest>().file.channel};
    case Type::Transparent:
    case Type::Snapshot: return ChannelKey{type, param.channel};
    case Type::Control:
        return param.Get<ControlValues>().type == kControlDevice ? std::optional(ChannelKey{type}) : std::nullopt;
    default: return ChannelKey{type};
    }
}

std::optional<ChannelKey> DuplicateKey(Type type, const DvrOpenParam& param)
{
    if (type == Type::Query)
        return ChannelKey{type, param.subType};
    return type == Type::Back ? std::nullopt : StorageKey(type, param);
}

bool NeedsLinkLock(Type type)
{
    return type == Type::Media || type == Type::Preview || type == Type::Snapshot || type == Type::Download ||
           type == Type::Talk;
}

bool OpenLinkFor(CDvrDevice& device, Type type, const DvrOpenParam& param)
{
    CDeviceLinks& links = device.Links();
    switch (type) {
    case Type::Media:
        return IsMediaOpenable(device, param) &&
               (param.key == kLinkTcp ? links.OpenSubLink(param.channel) : links.OpenSubLinkV6(param.channel)) ==
                   kSubLinkReady;
    case Type::Snapshot:
        return IsBelow(param.channel, device.Info().LiveChannelCount()) &&
               links.OpenSubLink(param.channel) == kSubLinkReady;
    case Type::Download:
        return IsDownloadable(device, param.Get<DownloadRequest>()) &&
               links.OpenServiceSubLink(Type::Download) == kSubLinkReady;
    case Type::Talk: return device.Info().Record().canTalk && links.OpenServiceSubLink(Type::Talk) == kSubLinkReady;
    default: return true;
    }
}

std::optional<DvrRequest> PrepareOpen(CDvrDevice& device, Type type, const DvrOpenParam& param)
{
    switch (type) {
    case Type::Raw:
    case Type::Statistics: return Silently();
    case Type::Media: return PrepareMedia(device, param);
    case Type::Query: return param.subType != kQueryRaw ? PrepareQuery(device, param) : std::nullopt;
    case Type::RawQuery: return param.subType == kQueryRaw ? PrepareQuery(device, param) : std::nullopt;
    case Type::Config: return param.subType != kSetRaw ? PrepareConfig(param) : std::nullopt;
    case Type::RawConfig: return param.subType == kSetRaw ? PrepareConfig(param) : std::nullopt;
    case Type::Download: return PrepareDownload(device, param.Get<DownloadRequest>());
    case Type::Upgrade: return Sending(BuildUpgradeStart(param.Get<UpgradeValues>()));
    case Type::Preview: return PreparePreview(device, param.Get<PreviewGroup>());
    case Type::Alarm: return Sending(BuildAlarmListening(param.channel, device.Info().Number(kItemAlarmMask)));
    case Type::Control: return Sending(BuildControlRequest(param.channel, param.Get<ControlValues>()));
    case Type::Transparent: return PrepareTransparent(param.channel, param.key);
    case Type::Talk: return PrepareTalk(device, param.Get<TalkValues>());
    case Type::User: return Sending(BuildUserRequest(param.Get<UserValues>()));
    case Type::Snapshot: return PrepareSnapshot(device, param.channel);
    case Type::Gps: return Sending(BuildGpsSubscription(param.Get<GpsValues>()));
    case Type::Back: return Sending(BuildTransferRequest(param.Get<TransferValues>()));
    }
    return std::nullopt;
}

KXPtr<CDvrChannel> MakeChannel(CDvrDevice& device, Type type, const DvrOpenParam& param)
{
    switch (type) {
    case Type::Media: return KXMake<CDvrMediaChannel>(device, type, param);
    case Type::Preview: return KXMake<CDvrPreviewChannel>(device, type, param);
    case Type::Download: return KXMake<CDvrDownLoadChannel>(device, type, param);
    case Type::Query:
    case Type::RawQuery:
        if (param.subType == kQueryDdnsName)
            return KXMake<CDvrSearchChannel_DDNS>(device, type, param);
        return KXMake<CDvrSearchChannel>(device, type, param);
    case Type::Config:
    case Type::RawConfig: return KXMake<CDvrConfigChannel>(device, type, param);
    case Type::Statistics: return KXMake<CDvrStatiscChannel>(device, type, param);
    case Type::Back: return KXMake<CBackChannel>(device, type, param);
    case Type::Talk: return KXMake<CDvrTalkChannel>(device, type, param);
    case Type::Alarm: return KXMake<CDvrAlarmChannel>(device, type, param);
    case Type::Upgrade: return KXMake<CDvrUpgradeChannel>(device, type, param);
    case Type::Transparent: return KXMake<CDvrTransChannel>(device, type, param);
    case Type::Snapshot: return KXMake<CDvrSnapChannel>(device, type, param);
    case Type::User: return KXMake<CDvrUserChannel>(device, type, param);
    case Type::Control: return KXMake<CDvrControlChannel>(device, type, param);
    case Type::Gps: return KXMake<CDvrGpsChannel_mobile>(device, type, param);
    default: return KXMake<CDvrRawChannel>(device, type, param);
    }
}

} // namespace GX_LIB
