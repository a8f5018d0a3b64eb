#include "kxbase/KXHttp.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"
#include "kxbase/KXText.h"
#include "kxbase/KXUrl.h"

#include <algorithm>
#include <climits>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kBadRequest = 400;

constexpr std::pair<int, const char*> kPhrases[] = {{100, "Continue"},
                                                    {200, "OK"},
                                                    {201, "Created"},
                                                    {250, "Low on Storage Space"},
                                                    {300, "Multiple Choices"},
                                                    {301, "Moved Permanently"},
                                                    {302, "Redirect"},
                                                    {303, "See Other"},
                                                    {304, "Not Modified"},
                                                    {305, "Use Proxy"},
                                                    {400, "Bad Request"},
                                                    {401, "Unauthorized"},
                                                    {402, "Payment Required"},
                                                    {403, "Forbidden"},
                                                    {404, "Not Found"},
                                                    {405, "Method Not Allowed"},
                                                    {406, "Not Acceptable"},
                                                    {407, "Proxy Authentication Required"},
                                                    {408, "Request Time-out"},
                                                    {410, "Gone"},
                                                    {411, "Length Required"},
                                                    {412, "Precondition Failed"},
                                                    {413, "Request Entity Too Large"},
                                                    {414, "Request-URI Too Large"},
                                                    {415, "Unsupported Media Type"},
                                                    {451, "Parameter Not Understood"},
                                                    {452, "Conference Not Found"},
                                                    {453, "Not Enough Bandwidth"},
                                                    {454, "Session Not Found"},
                                                    {455, "Method Not Valid in This State"},
                                                    {456, "Header Field Not Valid for Resource"},
                                                    {457, "Invalid Range"},
                                                    {458, "Parameter Is Read-Only"},
                                                    {459, "Aggregate operation not allowed"},
                                                    {460, "Only aggregate operation allowed"},
                                                    {461, "Unsupported transport"},
                                                    {462, "Destination unreachable"},
                                                    {500, "Internal Server Error"},
                                                    {501, "Not Implemented"},
                                                    {502, "Bad Gateway"},
                                                    {503, "Service Unavailable"},
                                                    {504, "Gateway Time-out"},
                                                    {505, "RTSP Version not supported"},
                                                    {551, "Option not supported"}};

// Two words, each followed by a blank, and the rest.
struct FirstLine {
    std::string_view first;
    std::string_view second;
    std::string_view rest;
};

std::optional<FirstLine> SplitFirstLine(std::string_view line)
{
    const std::string_view first = KX_TakeUntil(line, ' ');
    line = KX_TrimLeft(line);
    if (line.find(' ') == line.npos)
        return std::nullopt;
    const std::string_view second = KX_TakeUntil(line, ' ');
    return FirstLine{first, second, KX_TrimLeft(line)};
}

bool Append(CKXString& out, std::string_view bytes)
{
    return out.AppendData(bytes.data(), int(bytes.size())) >= 0;
}

const char* OrBlank(const std::string& text)
{
    return text.empty() ? " " : text.c_str();
}

const char* Masked(const std::string& secret)
{
    return secret.empty() ? " " : "***";
}

} // namespace

void CKXHTTPCommand::Dump() const
{
    CKXString text;
    text.AppendFormat("m_code       = %u\n", code);
    text.AppendFormat("m_error      = %s\n", OrBlank(reason));
    text.AppendFormat("m_method     = %s\n", OrBlank(method));
    text.AppendFormat("m_protocol   = %s\n", OrBlank(protocol));
    text.AppendFormat("m_uri        = %s\n", OrBlank(KX_MaskUrl(uri)));
    text.AppendFormat("m_host       = %s\n", OrBlank(host));
    text.AppendFormat("m_type       = %s\n", OrBlank(contentType));
    text.AppendFormat("m_contendesc       = %s\n", OrBlank(contentDescription));
    text.AppendFormat("m_disposition = %s\n", OrBlank(contentDisposition));
    text.AppendFormat("m_mimever       = %s\n", OrBlank(mimeVersion));
    text.AppendFormat("m_len        = %u\n", contentLength);
    text.AppendFormat("m_location   = %s\n", KX_MaskUrl(location).c_str());
    text.AppendFormat("m_connection = %s\n", keepAlive ? "keep-alive" : "close");
    text.AppendFormat("m_authen     = %s\n", Masked(authorization));
    text.AppendFormat("m_cookie\t = %s\n", Masked(cookie));
    if (!transport.empty())
        text.AppendFormat("m_transport  = %s\n", transport.c_str());
    if (!accept.empty())
        text.AppendFormat("m_accept     = %s\n", accept.c_str());
    if (!range.empty())
        text.AppendFormat("m_range      = %s\n", range.c_str());
    if (!sessionId.empty())
        text.AppendFormat("m_session    = %s\n", sessionId.c_str());
    text.AppendFormat("m_agent      = %s\n", userAgent.c_str());
    KX_LogText(text.Data(), text.Length());
}

void CKXHTTPCommand::Reset()
{
    static_cast<KXHTTPFields&>(*this) = {};
    m_chunkLeft = 0;
}

bool CKXHTTPCommand::IsComplete() const
{
    return code < kNoHead || (code != kNoHead && !chunked && bodyHandled >= contentLength);
}

const char* CKXHTTPCommand::StatusText()
{
    for (const auto& [status, phrase] : kPhrases) {
        if (status == code)
            return phrase;
    }
    code = kBadRequest;
    return StatusText();
}

int CKXHTTPCommand::BuildRequest(CKXString* out, const CKXString* body)
{
    if (!out || protocol.empty())
        return kFailed;
    out->AppendFormat("%s %s %s\r\n", method.c_str(), uri.c_str(), "HTTP/1.1");
    return FinishHead(*out, body);
}

int CKXHTTPCommand::BuildResponse(CKXString* out, const CKXString* body)
{
    if (!out || protocol.empty())
        return kFailed;
    const char* phrase = StatusText();
    out->AppendFormat("%s %u %s\r\n", protocol.c_str(), code, phrase);
    return FinishHead(*out, body);
}

int CKXHTTPCommand::FinishHead(CKXString& out, const CKXString* body)
{
    if (body)
        contentLength = body->Length();
    BuildHeaders(out);
    return Append(out, kLineEnd) ? kOk : kFailed;
}

int CKXHTTPCommand::AppendChunk(CKXString& out, std::string_view data)
{
    constexpr int kFraming = 8;
    if (out.GetFreeSpace() < kFraming)
        return 0;
    if (data.empty()) {
        Append(out, "0\r\n\r\n");
        bodyHandled = contentLength;
        chunked = false;
        return 0;
    }
    data = data.substr(0, out.GetFreeSpace() - kFraming);
    // A chunk of no bytes would end the body.
    if (data.empty())
        return 0;
    const auto size = uint32_t(data.size());
    out.AppendFormat("%x\r\n", size);
    Append(out, data);
    Append(out, kLineEnd);
    contentLength += size;
    bodyHandled += size;
    return int(size);
}

int CKXHTTPCommand::AppendBodyData(CKXString& out, std::string_view data)
{
    if (chunked)
        return AppendChunk(out, data);
    data = data.substr(0, std::min<size_t>(out.GetFreeSpace(), contentLength - std::min(bodyHandled, contentLength)));
    Append(out, data);
    bodyHandled += uint32_t(data.size());
    return int(data.size());
}

int CKXHTTPCommand::ParseRequest(std::string_view bytes)
{
    CHTTPParser lines;
    const int size = code == kNoHead ? lines.Feed(bytes) : 0;
    if (size == 0)
        return 0;
    const auto first = SplitFirstLine(lines.NextLine().value_or(""));
    code = first ? kStatusOk : kMalformed;
    if (!first)
        return size;
    method = first->first;
    uri = first->second;
    protocol = first->rest;
    while (const auto line = lines.NextLine()) {
        if (!ParseHeaderLine(*line))
            IsValid(*line);
    }
    return size;
}

int CKXHTTPCommand::ParseResponse(std::string_view bytes)
{
    CHTTPParser lines;
    const int size = code == kNoHead ? lines.Feed(bytes) : 0;
    if (size == 0)
        return 0;
    const auto first = SplitFirstLine(lines.NextLine().value_or(""));
    const int status = first ? KX_LeadingNumber(first->second).value_or(0) : 0;
    code = status > 0 ? status : kMalformed;
    if (code == kMalformed)
        return size;
    protocol = first->first;
    reason = first->rest;
    setCookies.clear();
    while (const auto line = lines.NextLine())
        ParseHeaderLine(*line);
    if (lengthIsInvalid)
        code = kMalformed;
    return size;
}

int CKXHTTPCommand::RecvRequest(std::string_view bytes, CKXString* body)
{
    return RecvBody(bytes, ParseRequest(bytes), body);
}

int CKXHTTPCommand::RecvResponse(std::string_view bytes, CKXString* body)
{
    return RecvBody(bytes, ParseResponse(bytes), body);
}

int CKXHTTPCommand::RecvBody(std::string_view bytes, int consumed, CKXString* body)
{
    while (consumed >= 0 && code != kNoHead && !IsComplete()) {
        const int taken = AppendBody(bytes.substr(consumed), body);
        if (taken <= 0)
            return taken < 0 ? taken : consumed;
        consumed += taken;
    }
    return consumed;
}

int CKXHTTPCommand::AppendBody(std::string_view bytes, CKXString* body)
{
    if (bytes.empty() || !body)
        return 0;
    if (chunked) {
        int consumed = 0;
        for (int taken; chunked && (taken = ParseChunk(bytes.substr(consumed), *body)) != 0; consumed += taken) {
            if (taken < 0)
                return taken;
        }
        return consumed;
    }
    if (!boundary.empty())
        return ParsePart(bytes, *body);

    bytes = bytes.substr(0, contentLength - std::min(bodyHandled, contentLength));
    if (!gzip && !Append(*body, bytes))
        return kOutOfMemory;
    bodyHandled += uint32_t(bytes.size());
    return int(bytes.size());
}

// A chunk may be larger than the caller's buffer, so its data is taken as it comes.
int CKXHTTPCommand::ParseChunk(std::string_view bytes, CKXString& body)
{
    size_t consumed = 0;
    if (m_chunkLeft == 0) {
        const size_t lineEnd = bytes.find(kLineEnd);
        if (lineEnd == bytes.npos)
            return 0;
        const auto size = KX_LeadingNumber<int32_t>(bytes.substr(0, lineEnd), 16);
        if (!size || *size < 0)
            return kBadData;
        consumed = lineEnd + kLineEnd.size();
        chunked = *size != 0;
        m_chunkLeft = chunked ? uint32_t(*size + kLineEnd.size()) : 0;
    }
    const std::string_view held = bytes.substr(consumed, m_chunkLeft);
    // m_chunkLeft counts the data and the line end after them; whatever of that line end is here must be one.
    const size_t endLeft = std::min<size_t>(m_chunkLeft, kLineEnd.size());
    const std::string_view data = held.substr(0, m_chunkLeft - endLeft);
    if (held.substr(data.size()) != kLineEnd.substr(kLineEnd.size() - endLeft, held.size() - data.size()))
        return kBadData;
    if (!Append(body, data))
        return kOutOfMemory;
    m_chunkLeft -= uint32_t(held.size());
    return int(consumed + held.size());
}

int CKXHTTPCommand::ParsePart(std::string_view bytes, CKXString& body)
{
    const std::string opening = "--" + boundary;
    if (boundary.empty() || bytes.size() < std::max<size_t>(opening.size(), 5))
        return 0;
    if (!KX_StartsWithNoCase(bytes, opening))
        return kBadData;
    const int headSize = CHTTPParser().Feed(bytes);
    if (headSize == 0)
        return 0;
    const auto length = KX_NumberAfter(bytes.substr(0, headSize), "Content-Length:");
    if (!length || *length < 0)
        return kBadData;
    if (bytes.size() - headSize < size_t(*length))
        return 0;
    if (!Append(body, bytes.substr(headSize, *length)))
        return kOutOfMemory;
    bodyHandled += headSize + *length;
    return headSize + *length;
}
