// The few messages of the device protocol that a smart stream needs: a 32-byte header, with the body's length at 4.
#pragma once

#include "kxbase/ByteReader.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kDvrHeaderSize = 32;

enum class DVRCommand : uint8_t {
    Subscribe = 0x01,
    Login = 0x0A,
    OpenChannel = 0x11,
    SubscribeAlarm = 0x68,
    Alarm = 0x69,
    KeepAlive = 0xA1,
    Query = 0xA4,
    LoginReply = 0xB0,
    Capabilities = 0xB4,
    Media = 0xBC,
    Bind = 0xF1,
};

using DVRBytes = std::vector<uint8_t>;

// A whole message, in the receive buffer.
struct DVRMessage {
    // Nothing, with the reader unmoved, while it is not all there.
    static std::optional<DVRMessage> Take(ByteReader& in);

    DVRCommand Command() const { return DVRCommand(header[0]); }

    ByteSpan header;
    ByteSpan body;
};

DVRBytes MakeDvrLogin(const std::string& user, const std::string& password, const std::string& customId);
DVRBytes MakeDvrKeepAlive();
DVRBytes MakeDvrQuery(uint8_t type);
// One message for each kind of alarm.
DVRBytes MakeDvrAlarmSubscriptions();
DVRBytes MakeDvrBind(uint32_t loginId, int channel);
DVRBytes MakeDvrSmartSubscription();

// The request that opens channels. It describes all of them, so it lasts, with its earlier flags, for a login.
class DVRChannelRequest {
public:
    DVRChannelRequest(int analogCount, int digitalCount);
    // kNotFound for a channel that the device lacks, kFailed for a device with more than the request can hold.
    int Open(int channel, int streamType, DVRBytes& message);

private:
    int m_analogCount;
    int m_count;
    bool m_isExtended;
    DVRBytes m_block;
};

struct DVRLoginReply {
    static DVRLoginReply Parse(const DVRMessage& message);

    int error = 0;
    int analogCount = 0;
    uint32_t loginId = 0;
    ByteSpan capabilities;
};

// Of all the capability items, only the count of digital channels matters here.
class IDVRCapbility {
public:
    void Read(ByteSpan items) { Read(items, 0); }
    int DigitalCount() const { return m_digitalCount; }

private:
    void Read(ByteSpan items, int depth);

    int m_digitalCount = 0;
};

struct DVRAlarmRecord {
    uint16_t index;
    uint16_t code;
    uint16_t first;
    uint16_t second;

    bool operator==(const DVRAlarmRecord&) const = default;
};

std::vector<DVRAlarmRecord> ParseDvrAlarm(const DVRMessage& message);
