#include "devicelib/protocol/ServiceRequests.h"

#include "devicelib/protocol/Login.h"

namespace GX_LIB {

namespace {

enum Switch { kSwitchOn = 2, kSwitchOff = 3 };
enum UpgradePhase { kPhaseStart = 1, kPhaseEnd = 2, kPhaseData = 3 };

DvrPacketHeader TalkHeader(const TalkValues& talk, bool open)
{
    return DvrPacketHeader(Command::Talk)
        .Selector(open ? kSwitchOn : kSwitchOff)
        .U8(13, talk.formatWord)
        .U8(14, talk.formatWord >> 16);
}

DvrPacketHeader UpgradeHeader(bool isCalibration, int kind, UpgradePhase phase)
{
    return DvrPacketHeader(isCalibration ? Command::Calibration : Command::Upgrade).Selector(kind).U8(24, phase);
}

DvrPacketHeader TransferHeader(Command command, const TransferValues& transfer)
{
    return DvrPacketHeader(command).Selector(uint8_t(command)).U8(9, transfer.value);
}

// The chunk's number and the count are single bytes; devices expect them to wrap.
DvrRequest ChunkedUpload(Command command, const TransferValues& transfer, size_t chunkSize, int pauseMs)
{
    const size_t count = (transfer.data.size() + chunkSize - 1) / chunkSize;
    DvrPacketHeader header = TransferHeader(command, transfer);
    header.U8(2, int64_t(count)).U8(10, !transfer.flag).U32(12, int64_t(transfer.data.size()));

    DvrRequest request;
    request.pauseMs = pauseMs;
    for (size_t i = 0; i < count; ++i)
        request.packets.push_back(
            header.U8(1, int64_t(i + 1)).Build(FieldView(transfer.data).Slice(i * chunkSize, chunkSize)));
    return request;
}

} // namespace

DvrRequest BuildTalkSwitch(const TalkValues& talk, bool open)
{
    DvrRequest request(TalkHeader(talk, open).Build());
    request.packets.push_back(DvrPacketHeader(Command::TalkSwitch).Selector(talk.talkValue).U8(12, open).Build());
    return request;
}

DvrRequest BuildTalkData(const TalkValues& talk, ByteSpan audio)
{
    constexpr size_t kLongestBody = 1040;
    const DvrPacketHeader header = TalkHeader(talk, true).U8(12, talk.talkValue);
    DvrRequest request;
    for (size_t offset = 0; offset < audio.size(); offset += kLongestBody)
        request.packets.push_back(header.Build(FieldView(audio).Slice(offset, kLongestBody)));
    return request;
}

DvrRequest BuildAlarmListening(int mode, uint32_t alarmMask)
{
    constexpr std::pair<int, int> kCodeRanges[] = {{1, 13}, {157, 157}, {159, 161}, {174, 195}, {197, 206}, {211, 218}};
    if (mode == kListenPlain)
        return BuildKeepAlive();
    if (mode != kListenExtended)
        return {};

    DvrPacketHeader header(Command::Subscribe);
    header.Selector(kSwitchOn).U32(28, alarmMask);
    DvrRequest request;
    request.pauseMs = 1;
    for (const auto& [first, last] : kCodeRanges)
        for (int code = first; code <= last; ++code)
            request.packets.push_back(header.U8(12, code).Build());
    return request;
}

Bytes BuildUpgradeStart(const UpgradeValues& upgrade)
{
    return UpgradeHeader(IsCalibrationPath(upgrade.path), upgrade.kind, kPhaseStart)
        .Copy(10, AsBytes("start"))
        .U32(28, upgrade.size)
        .Build();
}

DvrRequest BuildUpgradeData(int kind, uint32_t blockNumber, ByteSpan block, CalibrationTag tag)
{
    if (block.size() > kUpgradeBlockSize)
        return {};
    DvrPacketHeader header = UpgradeHeader(tag.marker != 0, kind, kPhaseData).U32(10, blockNumber);
    if (tag.marker != 0)
        header.U32(25, tag.value).U8(29, tag.marker);
    return header.Build(block);
}

Bytes BuildUpgradeEnd(const UpgradeValues& upgrade, uint32_t blockNumber, CalibrationTag tag)
{
    DvrPacketHeader header = UpgradeHeader(tag.marker != 0, upgrade.kind, kPhaseEnd);
    return header.U8(9, blockNumber).Copy(10, AsBytes("End")).U8(20, upgrade.endFlag).Build();
}

DvrRequest BuildTransferRequest(const TransferValues& transfer)
{
    switch (transfer.operation) {
    case kTransferExport: return TransferHeader(Command::Export, transfer).Build();
    case kTransferExportEx: return TransferHeader(Command::ExportEx, transfer).Build();
    case kTransferImport: return ChunkedUpload(Command::Import, transfer, 4064, 20);
    case kTransferImportEx: return ChunkedUpload(Command::ImportEx, transfer, 2016, 100);
    default: return {};
    }
}

Bytes BuildTransparentOpen(uint32_t port, int setting)
{
    return DvrPacketHeader(Command::Transparent)
        .Selector(port + 1)
        .U8(9, 1)
        .U32(10, port >> 8)
        .U8(13, setting)
        .U8(14, 1)
        .Build();
}

DvrRequest BuildTransparentSettings(int port, ByteSpan settings)
{
    if (settings.size() < kPortSettingsSize)
        return {};
    return DvrPacketHeader(Command::PortControl).Selector(port + 1).U8(9, 2).Build(settings.first(kPortSettingsSize));
}

Bytes BuildTransparentData(ByteSpan data)
{
    return DvrPacketHeader(Command::Raw).Build(data);
}

Bytes BuildUserRequest(const UserValues& request)
{
    return DvrPacketHeader(Command::Users).Selector(request.operation).Build(request.data);
}

Bytes BuildGpsSubscription(const GpsValues& gps)
{
    DvrPacketHeader header(Command::Subscribe);
    header.Selector(gps.subscribe ? kSwitchOn : kSwitchOff).U8(12, kGpsAlarmCode);
    return header.U32(24, gps.first).U32(28, gps.second).Build();
}

} // namespace GX_LIB
