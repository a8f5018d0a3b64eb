// The messages of zuta sessions: a header of 32 bytes, little-endian, and perhaps a body.
//     0  command      1  the sender's local time      9  body length      11  the command's own fields
#pragma once

#include "kxbase/ByteWriter.h"

#include <array>

inline constexpr size_t kZUTAHeaderSize = 32;
inline constexpr size_t kZUTACheckBlockSize = 32;
// No message or frame of a device comes near this.
inline constexpr uint32_t kZUTALargestSize = 16 << 20;

enum class ZUTASessionKind : uint8_t { Live = 0, RecordFile = 1, Talk = 2, Snapshot = 3, Upload = 4 };

// A reply has the command of its request.
enum class ZUTACommand : uint8_t {
    Heartbeat = 0x00,
    PlayLive = 0x01,
    OpenByName = 0x02,
    OpenByTime = 0x03,
    Seek = 0x05,
    Pause = 0x06,
    Teardown = 0x07,
    EndOfFile = 0x08,
    Switch = 0x09,
    Resume = 0x0A,
    OpenTalk = 0x0B,
    AudioToDevice = 0x0C,
    AudioFromDevice = 0x0D,
    MakeKeyFrame = 0x0E,
    Bitrate = 0x0F,
    ValuePair = 0x10,
    Snapshot = 0x11,
    OpenUpload = 0x12,
    EndUpload = 0x13,
    ShortCommand = 0x14,
    PlaySpeed = 0x15,
    OlderDevice = 0x64, // in place of the set-up reply
    FirstMedia = 0xA0,
    TalkAudio = 0xA2,
    LastMedia = 0xA3,
    UploadData = 0xA4,
    Setup = 0xA9,
    Extended = 0xFE,
};

// Reads a message from the front of at least a header's worth of bytes.
class ZUTAMsgHeader {
public:
    static constexpr size_t kLengthOffset = 9;
    static constexpr size_t kFieldsOffset = 11;

    explicit ZUTAMsgHeader(ByteSpan message) : m_message(message) {}

    ZUTACommand Command() const { return ZUTACommand(At(0).U8()); }
    bool IsMedia() const { return Command() >= ZUTACommand::FirstMedia && Command() <= ZUTACommand::LastMedia; }
    // In a reply the whole body, check block included; in a media message the enciphered front of it.
    size_t Length() const { return At(kLengthOffset).U16(); }
    // The first field of most replies: 0 for success.
    int Status() const { return Fields().U8(); }
    ByteReader Fields() const { return At(kFieldsOffset); }
    ByteReader At(size_t offset) const { return ByteReader(m_message).Seek(offset); }
    ByteSpan Bytes() const { return m_message; }

private:
    ByteSpan m_message;
};

// A request to be sent. Fields that are not written stay zero.
//     ZUTARequest request(ZUTACommand::Seek);
//     request.Fields().U32(time);
class ZUTARequest {
public:
    static constexpr size_t kLargestBody = UINT16_MAX;

    explicit ZUTARequest(ZUTACommand command) : m_command(command) {}
    // The body's length is the first field, and Fields goes on behind it.
    ZUTARequest(ZUTACommand command, ByteSpan body);
    ZUTARequest(const ZUTARequest&) = delete;
    ZUTARequest& operator=(const ZUTARequest&) = delete;

    // Calls continue where the last one ended.
    ByteWriter& Fields() { return m_fields; }
    // False when the body or the fields do not fit.
    bool Ok() const { return m_fields.Ok() && m_body.size() <= kLargestBody; }
    // The time is in seconds since 1970. Talk audio and upload data never have a check block.
    std::vector<uint8_t> Encode(int64_t time, size_t checkBlockSize) const;

    // The bare header that opens a connection.
    static std::vector<uint8_t> Setup(ZUTASessionKind kind);

private:
    ZUTACommand m_command;
    std::array<uint8_t, kZUTAHeaderSize - ZUTAMsgHeader::kFieldsOffset> m_fieldBytes{};
    ByteWriter m_fields{m_fieldBytes};
    std::vector<uint8_t> m_body;
};

// The result code for a reply's status other than 0.
int GetLoginError(int status);
// The same, without a word in the log.
int ErrorOfStatus(int status);
