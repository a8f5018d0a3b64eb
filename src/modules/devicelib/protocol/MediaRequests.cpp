#include "devicelib/protocol/MediaRequests.h"

#include "devicelib/protocol/PackedTime.h"

#include <algorithm>

namespace GX_LIB {

namespace {

constexpr int kChannelsInHeader = 16;
constexpr size_t kFirstState = 8;
constexpr int kUnchanged = 2;

constexpr size_t kTransportOffset = 26;
enum Transport { kOverUdp = 1, kOverMulticast = 2, kOfExtraChannels = 3 };

// The ordinary channels or the extra ones, and the change to one of them.
struct Change {
    int firstChannel;
    int count;
    int target; // from firstChannel
    int state;
    int stream;
};

void AppendExtendedTable(Bytes& body, const Change& change)
{
    constexpr size_t kTableOffset = 24;
    constexpr size_t kTableSize = 256;
    body.resize(kTableOffset + kTableSize);
    PutNumber(body, 16, 4, 1);
    PutNumber(body, 20, 4, kTableSize);
    if (change.count > 128)
        return;

    // Blocks of states followed by as many stream numbers: one of 32 words each, or up to two of 64 bytes each.
    const size_t width = change.count <= 32 ? 4 : 1;
    const size_t perBlock = change.count <= 32 ? 32 : 64;
    for (int i = 0; i < change.count; ++i) {
        const size_t offset = kTableOffset + (i / perBlock * 2 * perBlock + i % perBlock) * width;
        PutNumber(body, offset, width, i == change.target ? change.state : kUnchanged);
        if (i == change.target)
            PutNumber(body, offset + perBlock * width, width, change.stream);
    }
}

Bytes AddressBlock(const DatagramTarget& receiver, int channel, const Change& change)
{
    Bytes block(40);
    PutBytes(block, 0, receiver.address);
    PutNumber(block, 4, 2, receiver.port);
    PutBytes(block, 6, Bytes{uint8_t(channel), uint8_t(change.state), uint8_t(change.stream)});
    return block;
}

DvrPacketHeader FileHeader(Command command, const DvrRecordFileInfo& file)
{
    DvrPacketHeader header(command);
    header.Channel(file.channel);
    return header.U8(21, file.trailingPosition).U8(22, file.secondPosition).U8(23, file.firstPosition);
}

} // namespace

Bytes BuildMediaRequest(const MediaSituation& situation, int channel, int stream, bool open)
{
    const bool isAll = channel == kAllChannels;
    const bool isExtra = !isAll && channel >= situation.channelCount;
    const int firstChannel = isExtra ? situation.channelCount : 0;
    const Change change{firstChannel, isExtra ? situation.extraChannelCount : situation.channelCount,
                        isAll ? -1 : channel - firstChannel, open, stream};

    DvrPacketHeader header(Command::MediaState);
    header.U8(1, change.count == 64).U8(2, isAll ? open : situation.isOpen(channel, 0));
    header.U8(24, situation.preview.size).U8(25, situation.preview.index);
    header.U8(kTransportOffset, isExtra ? kOfExtraChannels : 0);

    Bytes body(kChannelsInHeader);
    for (int i = 0; i < std::min(change.count, kChannelsInHeader); ++i) {
        const bool isSecondOpen = situation.isOpen(firstChannel + i, 1);
        const bool isAnyOpen = isSecondOpen || situation.isOpen(firstChannel + i, 0);
        header.U8(kFirstState + i, i == change.target ? open : isAnyOpen);
        body[i] = uint8_t(i == change.target ? stream : isSecondOpen);
    }

    if (situation.receiver) {
        header.U8(kTransportOffset, situation.receiver->isMulticast ? kOverMulticast : kOverUdp);
        body = AddressBlock(*situation.receiver, channel, change);
    } else if (std::max(situation.channelCount, change.count) > kChannelsInHeader) {
        AppendExtendedTable(body, change);
    }
    return header.Build(body);
}

Bytes BuildPreviewRequest(const MediaSituation& situation, PreviewGroup group)
{
    DvrPacketHeader header(Command::MediaState);
    for (int i = 0; i < kChannelsInHeader; ++i)
        header.U8(kFirstState + i, situation.isOpen(i, 0));
    return header.U8(24, group.size).U8(25, group.index).Build();
}

Bytes BuildPlayBackStart(const DownloadRequest& request)
{
    enum EndForm { kEndTime = 1, kEndValue = 3 };
    constexpr uint32_t kMarkedKind = 0x20;
    const DvrRecordFileInfo& file = request.file;

    DvrPacketHeader header = FileHeader(request.isDirect ? Command::Download : Command::PlayBack, file);
    header.U16(9, file.start.year).U8(11, file.start.month).U8(12, file.start.day);
    header.U8(13, file.start.hour).U8(14, file.start.minute).U8(15, file.start.second);
    header.U8(16, file.diskNumber).U32(17, file.startCluster).U8(24, (file.recordKind & kMarkedKind) != 0);
    if (request.stopsAtEndTime)
        header.U8(27, kEndTime).U32(28, PackTime(file.end));
    else if (file.hasExplicitEnd)
        header.U8(27, kEndValue).U32(28, file.explicitEnd);
    return header.Build();
}

Bytes BuildPlayBackStop(const DvrRecordFileInfo& file)
{
    return FileHeader(Command::PlayBackStop, file).Build();
}

Bytes BuildPlayBackPosition(int channel, uint32_t first, uint32_t second)
{
    return DvrPacketHeader(Command::PlayBackPosition).Channel(channel).U32(12, first).U32(16, second).Build();
}

Bytes BuildPlayBackSpeed(int channel, int code, int value)
{
    return DvrPacketHeader(Command::PlayBackPosition).Channel(channel).U8(20, code).U8(21, value).Build();
}

Bytes BuildPlayBackPause(int channel, int value)
{
    return DvrPacketHeader(Command::PlayBackControl).Channel(channel).U8(1, value).Build();
}

} // namespace GX_LIB
