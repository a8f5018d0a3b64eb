#pragma once

#include "kxbase/KXHttp.h"
#include "kxbase/KXString.h"
#include "kxbase/KXUrl.h"

#include <functional>
#include <optional>

class CRTSPAuthen : public CKXHTTPAuthen {
public:
    // The value of "Authorization: ": Digest once such a challenge is held, else Basic; empty without a user. Digest
    // takes qop=auth when the server offers it (RFC 7616), and has no qop otherwise. kBadArgument for credentials that
    // Digest cannot carry.
    int Authorization(std::string& value, const std::string& method, const std::string& uri);

    // A new client nonce for each nonce of the server.
    std::function<std::string()> newClientNonce;

private:
    std::string Digest(const std::string& method, const std::string& uri);

    std::string m_countedNonce;
    uint32_t m_nonceCount = 0;
    std::string m_clientNonce;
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
    // The methods that an OPTIONS reply lists.
    std::string publicMethods;
    // A PLAY reply's first sequence number and time stamp of each track.
    std::string rtpInfo;
};

class CSDPParser : public CHTTPParser {
public:
    // kBadData for another content type, kBadArgument without a body. The reply must outlive the parser.
    int Load(const CRTSPCommand& reply);
};

// A Content-Base against the request's URL (RFC 3986). Some cameras leave out the scheme and write
// "192.168.1.10:554/stream0/", which is taken for an authority and a path.
std::string ResolveContentBase(std::string_view reference, const CKXUrl& request);

// An IPv4 group address, 224.0.0.0 to 239.255.255.255.
bool IsMulticastAddress(std::string_view address);

enum class Transport { None = 0, Udp = 1, Interleaved = 2, Tunnel = 3, Multicast = 4 };

// Unicast UDP for interleaved TCP and the reverse; None for the others, which have no second way.
constexpr Transport OtherTransport(Transport transport)
{
    switch (transport) {
    case Transport::Udp: return Transport::Interleaved;
    case Transport::Interleaved: return Transport::Udp;
    default: return Transport::None;
    }
}

// The sequence number of a track's first packet, from the "RTP-Info: " value of a PLAY reply (RFC 2326, 12.33). A
// track is found by its control URL, which some servers write relative to the base or with another host.
std::optional<uint16_t> FirstSequenceOf(std::string_view rtpInfo, std::string_view controlUrl);

// The server's "Transport: " value.
struct TransportAnswer {
    static TransportAnswer Parse(std::string_view value);

    Transport kind = Transport::None;
    // Ports, or interleaved channels.
    uint16_t rtp = 0;
    uint16_t rtcp = 1;
    // Where UDP is to be sent, which the client chose unless the server chose UDP itself.
    uint16_t clientRtp = 0;
    uint16_t clientRtcp = 0;
    uint32_t ssrc = 0;
    std::string group;
    bool namesChannels = false;
};
