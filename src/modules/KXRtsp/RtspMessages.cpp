#include "KXRtsp/RtspMessages.h"

#include "kxbase/KXBase64.h"
#include "kxbase/KXMD5.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"

std::string CRTSPAuthen::Authorization(const std::string& method, const std::string& uri) const
{
    if (user.empty())
        return {};
    if (kind == Kind::Basic) {
        const std::string credentials = user + ":" + password;
        std::string encoded;
        KX_Base64Encode(encoded, credentials.data(), credentials.size());
        return KX_Format("Basic %s", encoded.c_str());
    }
    const std::string response =
        KX_MD5Hex(KX_MD5Hex(user + ":" + realm + ":" + password) + ":" + nonce + ":" + KX_MD5Hex(method + ":" + uri));
    return KX_Format("Digest username=\"%s\", realm=\"%s\", nonce=\"%s\", uri=\"%s\", response=\"%s\"", user.c_str(),
                     realm.c_str(), nonce.c_str(), uri.c_str(), response.c_str());
}

int CRTSPCommand::ParseResponse(std::string_view bytes)
{
    constexpr int kLargestBody = 1 << 20;
    const int headSize = CKXHTTPCommand::ParseResponse(bytes);
    if (code == kNoHead || IsComplete())
        return headSize;
    const int taken = AppendBody(bytes.substr(size_t(headSize)), &body);
    return taken < 0 || body.Length() > kLargestBody ? kBadData : headSize + taken;
}

bool CRTSPCommand::ParseHeaderLine(std::string_view line)
{
    // Many cameras offer Digest and then Basic, and only the former can be answered.
    if (challenge.starts_with("Digest") && KX_ParseHeaderText(secondChallenge, line, "WWW-Authenticate: "))
        return true;
    return KX_ParseHeaderText(contentBase, line, "Content-Base: ") || CKXHTTPCommand::ParseHeaderLine(line);
}

void CRTSPCommand::Reset()
{
    CKXHTTPCommand::Reset();
    body.Reset();
    contentBase.clear();
}

int CSDPParser::Load(const CRTSPCommand& reply)
{
    Reset(true);
    if (!reply.contentType.empty() && !KX_EqualNoCase(reply.contentType, "application/sdp"))
        return kBadData;
    SetText(reply.body.View());
    return reply.body.IsEmpty() ? kBadArgument : kOk;
}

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
            answer.rtcp = KX_NumberAfter<uint16_t>(argument, "-").value_or(uint16_t(answer.rtp + 1));
        } else if (name == "destination") {
            answer.group = argument;
        } else if (name == "ssrc") {
            answer.ssrc = KX_LeadingNumber<uint32_t>(argument, 16).value_or(0);
        }
    }
    return answer;
}
