#pragma once

#include "kxbase/KXHttp.h"
#include "kxbase/KXString.h"

class CRTSPAuthen : public CKXHTTPAuthen {
public:
    // The value of "Authorization: ": Digest (without qop) once such a challenge is held, else Basic; empty without a
    // user.
    std::string Authorization(const std::string& method, const std::string& uri) const;
};

// A reply with its body.
class CRTSPCommand : public CKXHTTPCommand {
public:
    // Call it with the unconsumed bytes until IsComplete.
    int ParseResponse(std::string_view bytes) override;
    bool ParseHeaderLine(std::string_view line) override;
    void Reset() override;

    CKXString body;
    std::string contentBase;
};

class CSDPParser : public CHTTPParser {
public:
    // kBadData for another content type, kBadArgument without a body. The reply must outlive the parser.
    int Load(const CRTSPCommand& reply);
};

enum class Transport { None = 0, Udp = 1, Interleaved = 2, Tunnel = 3, Multicast = 4 };

// The server's "Transport: " value.
struct TransportAnswer {
    static TransportAnswer Parse(std::string_view value);

    Transport kind = Transport::None;
    // Ports, or interleaved channels.
    uint16_t rtp = 0;
    uint16_t rtcp = 1;
    uint32_t ssrc = 0;
    std::string group;
};
