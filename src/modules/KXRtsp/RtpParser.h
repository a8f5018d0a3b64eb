#pragma once

#include "kxbase/ByteReader.h"

// One RTP packet (RFC 3550). It points into the bytes that it was given.
class CRTPParser {
public:
    // kBadArgument without room for a payload; kBadData for an extension that leaves none.
    int Parse(ByteSpan packet);
    void Dump() const;

    int version = 0;
    bool hasPadding = false;
    bool hasExtension = false;
    int csrcCount = 0;
    bool marker = false;
    int payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    uint16_t extensionProfile = 0;
    ByteSpan payload;

private:
    // Without padding; 0 until a parse has succeeded.
    size_t m_size = 0;
};

// Whether a compound RTCP packet holds a BYE.
bool HasRtcpBye(ByteSpan packet);
