#include "kxbase/KXHttpSocket.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"
#include "kxbase/KXTime.h"
#include "kxbase/KXUrl.h"

#include <utility>

namespace {

constexpr int kLongestReceiveWaitMs = 5000;

// Such a body has no length: it ends when the server closes the connection.
bool BodyRunsToClose(const CKXHTTPCommand& response)
{
    constexpr int kNoContent = 204;
    constexpr int kNotModified = 304;
    return response.code >= CKXHTTPCommand::kStatusOk && response.code != kNoContent && response.code != kNotModified &&
           !response.bodyIsDelimited;
}

// The host and the port of an authority: host, host:port, [v6] or [v6]:port. The brackets are not kept.
std::optional<std::pair<std::string_view, std::string_view>> SplitAuthority(std::string_view authority)
{
    if (!authority.starts_with('[')) {
        const std::string_view host = KX_TakeUntil(authority, ':');
        return std::pair(host, authority);
    }
    const size_t bracket = authority.find(']');
    if (bracket == authority.npos)
        return std::nullopt;
    const std::string_view host = authority.substr(1, bracket - 1);
    const std::string_view rest = authority.substr(bracket + 1);
    if (!rest.empty() && !rest.starts_with(':'))
        return std::nullopt;
    return std::pair(host, rest.substr(rest.empty() ? 0 : 1));
}

} // namespace

int CKXHTTPUrl::Parse(std::string_view text)
{
    constexpr uint16_t kHttpPort = 80;
    constexpr uint16_t kRtspPort = 554;

    *this = CKXHTTPUrl();
    // Cut at a blank, the rest would go elsewhere; a line break would add lines of the page's choosing.
    const std::string_view url = KX_TrimLeft(text);
    if (!url.empty() && !KX_IsRequestWord(url))
        return kBadArgument;
    const std::string_view scheme = url.substr(0, url.find("://"));
    const std::string_view rest = KX_TextAfter(url, "://").value_or("");
    const std::string_view authority = rest.substr(0, rest.find('/'));
    const auto hostAndPort = SplitAuthority(authority);
    if (!hostAndPort || hostAndPort->first.empty())
        return kFailed;

    const bool isHttp = KX_EqualNoCase(scheme, "http");
    const bool isRtsp = KX_EqualNoCase(scheme, "rtsp");
    const auto [ip, portText] = *hostAndPort;
    const auto port = KX_LeadingNumber<uint16_t>(portText);
    if (!port && !portText.empty())
        return kFailed;

    m_url = url;
    m_protocol = isHttp ? "HTTP/1.1" : isRtsp ? "RTSP/1.0" : scheme;
    m_host = authority;
    m_path = authority.size() < rest.size() ? rest.substr(authority.size()) : "/";
    m_ip = ip;
    m_port = port.value_or(isHttp ? kHttpPort : isRtsp ? kRtspPort : 0);
    return kOk;
}

void CKXHTTPUrl::Dump() const
{
    KX_Log("<---------CKXHTTPUrl----------->\n");
    KX_Log("m_url = %s\n", KX_MaskUrl(m_url).c_str());
    KX_Log("m_protocol = %s, m_host = %s, m_path = %s\n", m_protocol.c_str(), KX_MaskUrl(m_host).c_str(),
           KX_MaskUrl(m_path).c_str());
    KX_Log("m_ip = %s, m_port = %u\n", m_ip.c_str(), m_port);
}

int CKXHTTPSocket::Request(const char* method, std::string_view url, CKXString* body, int milliseconds)
{
    if (!method || !body || (!m_url.IsSame(url) && m_url.Parse(url) != kOk))
        return kFailed;
    m_request.SetMethod(method);
    m_request.SetProtocol(m_url.m_protocol);
    m_request.SetHost(m_url.m_host);
    m_request.SetUri(m_url.m_path);
    // Closing drops the hook, and a request meant to be secure must never leave in the clear.
    if (KX_EqualNoCase(m_url.m_protocol, "https"))
        EnableSsl(true);

    // The time is for the whole request, so that a server slow to take it cannot double the wait.
    const uint64_t deadline = KX_GetTickMs() + std::max(milliseconds, 0);
    const auto left = [deadline] { return int(deadline - std::min(deadline, KX_GetTickMs())); };
    int result = kFailed;
    if (Open(m_url.m_ip, m_url.m_port) == kOk && SendRequest(&m_request, body, milliseconds) == kOk) {
        GetRecvBuffer()->Reset(false);
        m_response.Reset();
        body->Reset(false);
        if (RecvResp(&m_response, body, left()) == kOk)
            result = m_response.code;
    }
    Close();
    return result;
}

int CKXHTTPSocket::SendRequest(CKXHTTPCommand* request, const CKXString* body, int milliseconds)
{
    CKXString head;
    if (!IsOpen() || !request || !body || request->BuildRequest(&head, body) != kOk)
        return kFailed;
    const auto sendAll = [&](const CKXString& bytes) {
        return Send(bytes.CStr(), bytes.Length(), milliseconds) == bytes.Length();
    };
    return sendAll(head) && sendAll(*body) ? kOk : kFailed;
}

int CKXHTTPSocket::RecvResp(CKXHTTPCommand* response, CKXString* body, int milliseconds)
{
    if (!IsOpen() || !response || !body)
        return kFailed;
    BodyPieces pieces;
    const uint64_t deadline = KX_GetTickMs() + std::max(milliseconds, 0);
    while (!response->IsComplete() || BodyRunsToClose(*response)) {
        const uint64_t now = KX_GetTickMs();
        if (now > deadline) {
            KX_REPORT_FAILURE("CKXHTTPSocket::RecvResp");
            return BodyRunsToClose(*response) ? pieces.MoveTo(*body) : kFailed;
        }
        Socket().Wait(true, false, int(std::min<uint64_t>(deadline - now + 1, kLongestReceiveWaitMs)));
        if (RecvToBuffer(nullptr) < 0)
            return BodyRunsToClose(*response) ? pieces.MoveTo(*body) : kFailed;
        if (ConsumeReceived(*response, pieces) != kOk)
            return kFailed;
    }
    return pieces.MoveTo(*body);
}

int CKXHTTPSocket::ConsumeReceived(CKXHTTPCommand& response, BodyPieces& pieces)
{
    CKXString& received = *GetRecvBuffer();
    CKXString& piece = pieces.Next();
    const int consumed = response.RecvResponse(received.View(), &piece);
    // Nothing here can decode gzip, and an empty body in its place would pass for an answer.
    if (consumed < 0 || response.gzip || response.contentLength > uint32_t(kLargestBody))
        return kFailed;
    if (consumed > 0)
        received.EraseFront(consumed);
    if (BodyRunsToClose(response)) {
        if (piece.AppendString(received) < 0)
            return kFailed;
        received.Reset(false);
    }
    return pieces.KeepNext() ? kOk : kFailed;
}

bool CKXHTTPSocket::BodyPieces::KeepNext()
{
    if (m_next.Length() > kLargestBody - m_size)
        return false;
    if (!m_next.IsEmpty())
        m_pieces.emplace_back(m_next.View());
    m_size += m_next.Length();
    return true;
}

int CKXHTTPSocket::BodyPieces::MoveTo(CKXString& body)
{
    if (body.Reserve(m_size) < 0)
        return kFailed;
    for (const std::string& piece : std::exchange(m_pieces, {}))
        body.AppendData(piece.data(), int(piece.size()));
    return kOk;
}
