// The packets of the device protocol: a 32-byte header, then a body. All numbers are little-endian.
#pragma once

#include "kxbase/ByteReader.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace GX_LIB {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kMaxPacketSize = 0x180000;
inline constexpr int kAllChannels = 255;

enum class Command : uint8_t {
    Raw = 0x00,
    RawConfigReply = 0x01,
    RawQueryReply = 0x02,
    RawConfigReply2 = 0x03,
    Login = 0x0A,
    MediaState = 0x11,
    PanTilt = 0x12,
    AlarmOutput = 0x1A,
    OtherOutput = 0x1B,
    Talk = 0x1D,
    DeviceNotice = 0x1E,
    Transparent = 0x20,
    IoState = 0x23,
    Time = 0x24,
    PortControl = 0x25,
    DeviceControl = 0x60,
    Text = 0x61,
    Subscribe = 0x68,
    Alarm = 0x69,
    OutputMask = 0x6A,
    ControlReply = 0x6B,
    ExtraAlarm = 0x73,
    KeyFrame = 0x80,
    NameService = 0x81,
    ChannelQuery = 0x82,
    SpecialConfigQuery = 0x83,
    Switch = 0x99,
    SecondLogin = 0xA0,
    KeepAlive = 0xA1, // with a selector, a state query
    ListQuery = 0xA2,
    ConfigQuery = 0xA3,
    InfoQuery = 0xA4,
    RecordSearch = 0xA5,
    Users = 0xA6,
    NamesQuery = 0xA8,
    Version = 0xA9,
    LoginReply = 0xB0,
    StateReply = 0xB1,
    ListReply = 0xB2,
    ConfigReply = 0xB3,
    InfoReply = 0xB4,
    UsersReply = 0xB5,
    RecordList = 0xB6,
    RecordList2 = 0xB7,
    NamesReply = 0xB8,
    UpgradeReply = 0xBA,
    DownloadData = 0xBB,
    Media = 0xBC,
    OldVersion = 0xBE,
    TalkSwitch = 0xC0,
    ConfigSet = 0xC1,
    PlayBack = 0xC2,
    Selection = 0xC5,
    NamesSet = 0xC6,
    Upgrade = 0xC7,
    PlayBackStop = 0xC9,
    PlayBackPosition = 0xCA,
    Download = 0xCB,
    PlayBackControl = 0xCC,
    StatusQuery = 0xCD,
    Calibration = 0xD1, // from a device, its registration report
    ImportEx = 0xD2,
    ExportEx = 0xD3,
    IoStateReply = 0xE3,
    StatusReply = 0xE4,
    RecordList3 = 0xE5,
    Snapshot = 0xE6,
    UpgradeReply2 = 0xE8,
    Bind = 0xF1,
    BindReply = 0xF3,
    Import = 0xF5,
    ImportReply = 0xF6,
    Export = 0xF8,
    ExportReply = 0xFB,
};

// Foreign bytes with fields at fixed offsets. What lies beyond the end reads as zero or as empty.
class FieldView {
public:
    explicit FieldView(ByteSpan bytes = {}) : m_bytes(bytes) {}

    uint8_t U8(size_t offset) const { return offset < m_bytes.size() ? m_bytes[offset] : 0; }
    uint16_t U16(size_t offset) const;
    uint32_t U32(size_t offset) const;
    ByteSpan Slice(size_t offset, size_t maxSize = SIZE_MAX) const;
    // Up to the first NUL.
    std::string Text(size_t offset = 0, size_t maxSize = SIZE_MAX) const;

    ByteSpan All() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    ByteSpan m_bytes;
};

// A received packet, seen in place.
class DvrPacket : public FieldView {
public:
    using FieldView::FieldView;

    Command GetCommand() const { return Command(U8(0)); }
    // What the header announces, which a made-up packet's real body exceeds.
    uint32_t BodyLength() const { return U32(4); }
    // The channel or sub-type of most commands.
    uint8_t Selector() const { return U8(8); }
    ByteSpan Body() const { return Slice(kHeaderSize); }
};

// What a C interface or a channel's callback is given; empty for a null pointer or a negative length.
inline ByteSpan AsSpan(const void* data, int length)
{
    return {static_cast<const uint8_t*>(data), data && length > 0 ? size_t(length) : 0};
}

// Writes the low `width` bytes of a number.
void PutNumber(std::span<uint8_t> target, size_t offset, size_t width, int64_t value);
// Copies as much as fits.
void PutBytes(std::span<uint8_t> target, size_t offset, ByteSpan bytes);

// Builds a packet from an all-zero header. Each setter keeps the low bytes of its value.
class DvrPacketHeader {
public:
    explicit DvrPacketHeader(Command command) { m_bytes[0] = uint8_t(command); }

    DvrPacketHeader& U8(size_t offset, int64_t value) { return Put(offset, 1, value); }
    DvrPacketHeader& U16(size_t offset, int64_t value) { return Put(offset, 2, value); }
    DvrPacketHeader& U32(size_t offset, int64_t value) { return Put(offset, 4, value); }
    DvrPacketHeader& Selector(int64_t value) { return U8(8, value); }
    // Requests count channels from 1.
    DvrPacketHeader& Channel(int channel) { return Selector(channel == kAllChannels ? kAllChannels : channel + 1); }
    DvrPacketHeader& Copy(size_t offset, ByteSpan bytes);

    // The whole packet, with the body's length filled in.
    Bytes Build(ByteSpan body = {}) const;

private:
    DvrPacketHeader& Put(size_t offset, size_t width, int64_t value);

    std::array<uint8_t, kHeaderSize> m_bytes{};
};

// The packets of one request, in order. A builder that refuses its arguments gives none.
struct DvrRequest {
    DvrRequest() = default;
    DvrRequest(Bytes packet) { packets.push_back(std::move(packet)); }

    std::vector<Bytes> packets;
    int pauseMs = 0; // after each packet
};

} // namespace GX_LIB
