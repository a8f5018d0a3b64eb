/*
 * Builds and reads the texts of the RTSP exchange. CRTSPAuthen turns the server's challenge into
 * an Authorization value, and CRTSPCommand collects a reply's headers and body, from which
 * CSDPParser takes the description. The free functions work on single header values: the base for
 * control URLs, a track's first sequence number, and the transport the server granted. Apart from
 * the nonce count and the client nonce, which last from one request to the next, the results
 * depend just on the input.
 */
#include "KXRtsp/RtspMessages.h"

#include "kxbase/KXBase64.h"
#include "kxbase/KXMD5.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"
#include "os/Socket.h"

#include <random>

namespace {

std::string RandomClientNonce()
{
    std::random_device random;
    return KX_Format("%08x%08x", random(), random());
}

} // namespace

int CRTSPAuthen::Authorization(std::string& value, const std::string& method, const std::string& uri)
{
    value.clear();
    if (user.empty())
        return kOk;
    if (kind == Kind::Basic) {
        // User "a" with password "b" gives "Basic YTpi".
        const std::string credentials = user + ":" + password;
        std::string encoded;
        KX_Base64Encode(encoded, credentials.data(), credentials.size());
        value = KX_Format("Basic %s", encoded.c_str());
        return kOk;
    }
    // The password is only hashed, but a control character in it is as surely a forged URL.
    const auto quotedUser = KX_QuotedString(user);
    if (!quotedUser || !KX_QuotedString(password) || method.empty() || uri.empty())
        return kBadArgument;
    value = Digest(method, uri);
    return kOk;
}

// The server's texts came out of quoted-strings, and go back into them.
std::string CRTSPAuthen::Digest(const std::string& method, const std::string& uri)
{
    const auto quoted = [](const std::string& text) { return KX_QuotedString(text).value_or("\"\""); };
    const bool hasQop = offersAuthQop;
    // The count belongs to one server nonce: the first answer to it carries nc=00000001 and the
    // second 00000002, and a new nonce starts over at 1. Without qop the count neither advances
    // nor is sent.
    if (nonce != m_countedNonce) {
        m_countedNonce = nonce;
        m_nonceCount = 0;
        m_clientNonce = newClientNonce ? newClientNonce() : RandomClientNonce();
    }
    const std::string count = KX_Format("%08x", hasQop ? ++m_nonceCount : 0);

    // For a "-sess" algorithm the secret is bound to this nonce and client nonce (RFC 7616 3.4.2), so the client
    // nonce goes with every answer.
    const bool isSession = KX_EqualNoCase(algorithm, "MD5-sess");
    const std::string secret = KX_MD5Hex(user + ":" + realm + ":" + password);
    const std::string ha1 = isSession ? KX_MD5Hex(secret + ":" + nonce + ":" + m_clientNonce) : secret;
    const std::string ha2 = KX_MD5Hex(method + ":" + uri);
    // With qop the hash covers ha1:nonce:nc:cnonce:auth:ha2, without it ha1:nonce:ha2. The count,
    // client nonce and URI must be the same texts that go into the header below, or the server
    // computes another hash.
    const std::string response =
        KX_MD5Hex(ha1 + ":" + nonce + ":" + (hasQop ? count + ":" + m_clientNonce + ":auth:" : "") + ha2);

    std::string value = "Digest username=" + quoted(user) + ", realm=" + quoted(realm) + ", nonce=" + quoted(nonce) +
                        ", uri=" + quoted(uri) + ", response=\"" + response + "\"";
    // The server's own spelling is sent back. Where it named no algorithm, the answer names none
    // either.
    if (KX_EqualNoCase(algorithm, "MD5") || isSession)
        value += ", algorithm=" + algorithm;
    if (!opaque.empty())
        value += ", opaque=" + quoted(opaque);
    if (hasQop)
        value += ", qop=auth, nc=" + count;
    if (hasQop || isSession)
        value += ", cnonce=" + quoted(m_clientNonce);
    return value;
}

namespace {

// A segment counts as an authority if it ends in a numeric port, equals the request's host, or is
// an IP address. "cam:554" passes by its port; "stream0" does not, unless the host has that name.
bool IsAuthority(std::string_view segment, const CKXUrl& request)
{
    const size_t colon = segment.rfind(':');
    const std::string_view port = colon == segment.npos ? "" : segment.substr(colon + 1);
    const bool hasPort = !port.empty() && port.find_first_not_of("0123456789") == port.npos;
    return hasPort || segment == request.Host() || os::SocketAddress::Parse(std::string(segment));
}

} // namespace

// The tests run from the most complete form to the least. For a request to host cam, port 8554,
// path /live/ch1: "/media/" becomes cam:8554/media/, "cam/media/" keeps its own authority, and
// "media/" replaces the last part of the path, giving cam:8554/live/media/.
std::string ResolveContentBase(std::string_view reference, const CKXUrl& request)
{
    if (reference.find("://") != reference.npos)
        return std::string(reference);
    const std::string origin = request.Scheme() + "://";
    if (reference.starts_with("//"))
        return request.Scheme() + ":" + std::string(reference);
    if (reference.starts_with('/'))
        return origin + request.HostAndPort() + std::string(reference);
    if (IsAuthority(reference.substr(0, reference.find('/')), request))
        return origin + std::string(reference);
    const std::string& path = request.Path();
    const size_t folderEnd = path.rfind('/');
    return origin + request.HostAndPort() + (folderEnd == path.npos ? "/" : path.substr(0, folderEnd + 1)) +
           std::string(reference);
}

int CRTSPCommand::ParseResponse(std::string_view bytes)
{
    constexpr int kLargestBody = 1 << 20;
    const int headSize = CKXHTTPCommand::ParseResponse(bytes);
    if (code == kNoHead || IsComplete())
        return headSize;
    const int taken = AppendBody(bytes.substr(size_t(headSize)), &body);
    // The result counts head and body bytes together, for the caller to drop. The body may reach 1
    // MiB over several calls; one byte more is kBadData.
    return taken < 0 || body.Length() > kLargestBody ? kBadData : headSize + taken;
}

bool CRTSPCommand::ParseHeaderLine(std::string_view line)
{
    // Many cameras offer Digest and then Basic, and only the former can be answered.
    if (challenge.starts_with("Digest") && KX_ParseHeaderText(secondChallenge, line, "WWW-Authenticate: "))
        return true;
    // The first header that matches takes the line, and the base class gets what is left.
    return KX_ParseHeaderText(contentBase, line, "Content-Base: ") ||
           KX_ParseHeaderText(publicMethods, line, "Public: ") || KX_ParseHeaderText(rtpInfo, line, "RTP-Info: ") ||
           CKXHTTPCommand::ParseHeaderLine(line);
}

void CRTSPCommand::Reset()
{
    CKXHTTPCommand::Reset();
    body.Reset();
    contentBase.clear();
    publicMethods.clear();
    rtpInfo.clear();
}

int CSDPParser::Load(const CRTSPCommand& reply)
{
    Reset(true);
    // A reply that names no content type is accepted.
    if (!reply.contentType.empty() && !KX_EqualNoCase(reply.contentType, "application/sdp"))
        return kBadData;
    SetText(reply.body.View());
    return reply.body.IsEmpty() ? kBadArgument : kOk;
}

bool IsMulticastAddress(std::string_view address)
{
    constexpr int kFirstGroupOctet = 224;
    constexpr int kLastGroupOctet = 239;
    const int firstOctet = KX_LeadingNumber(address).value_or(0);
    return firstOctet >= kFirstGroupOctet && firstOctet <= kLastGroupOctet && address.find('.') != address.npos;
}

namespace {

// What follows the authority of an absolute URL, and a relative one as it stands.
std::string_view PathOf(std::string_view url)
{
    const size_t scheme = url.find("://");
    if (scheme == url.npos)
        return url;
    const size_t path = url.find('/', scheme + 3);
    return path == url.npos ? std::string_view() : url.substr(path);
}

// Either URL may be the shorter one, but it must begin right after a slash of the other: "track1"
// matches "/live/track1", while "rack1" does not. An empty name is refused first, as it would
// match any control URL that ends in a slash.
bool IsSameTrack(std::string_view named, std::string_view controlUrl)
{
    named = PathOf(named);
    controlUrl = PathOf(controlUrl);
    const auto endsWithPart = [](std::string_view whole, std::string_view part) {
        return whole.size() > part.size() && whole.ends_with(part) && whole[whole.size() - part.size() - 1] == '/';
    };
    return !named.empty() &&
           (named == controlUrl || endsWithPart(controlUrl, named) || endsWithPart(named, controlUrl));
}

} // namespace

// With "url=track1;seq=100,url=track2;seq=200" and a control URL ending in "/track2", the first
// entry is passed over and 200 is returned.
std::optional<uint16_t> FirstSequenceOf(std::string_view rtpInfo, std::string_view controlUrl)
{
    while (!rtpInfo.empty()) {
        std::string_view track = KX_TakeUntil(rtpInfo, ',');
        std::optional<uint16_t> sequence;
        bool isOurs = false;
        while (!track.empty()) {
            std::string_view parameter = KX_Trim(KX_TakeUntil(track, ';'));
            // Cuts at the first "=" only, so "url=trackID=1" leaves "trackID=1" as the value.
            const std::string_view name = KX_TakeUntil(parameter, '=');
            if (name == "url")
                isOurs = IsSameTrack(parameter, controlUrl);
            else if (name == "seq")
                sequence = KX_LeadingNumber<uint16_t>(parameter);
        }
        // Decided after the whole entry is read, so url and seq may come in either order. A
        // matching entry without a number ends the search with no value.
        if (isOurs)
            return sequence;
    }
    return std::nullopt;
}

// Arguments are taken one by one, and unknown ones such as "unicast" are skipped.
// "RTP/AVP;client_port=5000-5001;server_port=6000" gives Udp, client ports 5000 and 5001, and
// server ports 6000 and 6001.
TransportAnswer TransportAnswer::Parse(std::string_view value)
{
    TransportAnswer answer;
    while (!value.empty()) {
        std::string_view argument = KX_TrimLeft(KX_TakeUntil(value, ';'));
        const std::string_view name = KX_TakeUntil(argument, '=');
        if (KX_EqualNoCase(name, "RTP/AVP") || KX_EqualNoCase(name, "RTP/AVP/UDP")) {
            answer.kind = Transport::Udp;
        } else if (KX_EqualNoCase(name, "RTP/AVP/TCP")) {
            answer.kind = Transport::Interleaved;
        } else if (name == "multicast") {
            answer.kind = Transport::Multicast;
        } else if (name == "interleaved" || name == "server_port" || name == "port") {
            answer.rtp = KX_LeadingNumber<uint16_t>(argument).value_or(answer.rtp);
            // A single number implies the next one for RTCP: "interleaved=2" gives channels 2 and
            // 3.
            answer.rtcp = KX_NumberAfter<uint16_t>(argument, "-").value_or(uint16_t(answer.rtp + 1));
            // Only noted here and applied after the loop, as a profile that comes later in the
            // value would overwrite the kind.
            answer.namesChannels |= name == "interleaved";
        } else if (name == "client_port") {
            answer.clientRtp = KX_LeadingNumber<uint16_t>(argument).value_or(0);
            answer.clientRtcp = KX_NumberAfter<uint16_t>(argument, "-").value_or(uint16_t(answer.clientRtp + 1));
        } else if (name == "destination") {
            answer.group = argument;
        } else if (name == "ssrc") {
            // Read as hexadecimal, so "1A" is 26; 0 stands for a value that cannot be read.
            answer.ssrc = KX_LeadingNumber<uint32_t>(argument, 16).value_or(0);
        }
    }
    // Some cameras name the profile without "/TCP" and give the channels, and some servers name a group only by its
    // address.
    if (answer.namesChannels && answer.kind == Transport::Udp)
        answer.kind = Transport::Interleaved;
    else if (answer.kind == Transport::Udp && IsMulticastAddress(answer.group))
        answer.kind = Transport::Multicast;
    return answer;
}
