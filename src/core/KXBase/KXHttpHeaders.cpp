#include "kxbase/KXHttp.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"
#include "kxbase/KXText.h"

namespace {

std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name)
{
    if (name.empty() || !KX_StartsWithNoCase(line, name))
        return std::nullopt;
    return KX_TrimLeft(line.substr(name.size()));
}

} // namespace

bool KX_ParseHeaderText(std::string& field, std::string_view line, std::string_view name)
{
    const auto value = HeaderValue(line, name);
    if (value)
        field = *value;
    return value.has_value();
}

bool KX_ParseHeaderUInt(uint32_t& value, std::string_view line, std::string_view name)
{
    const auto number = KX_LeadingNumber<uint32_t>(HeaderValue(line, name).value_or(""));
    value = number.value_or(value);
    return number.has_value();
}

bool KX_AppendHeader(CKXString& out, std::string_view name, std::string_view value)
{
    if (value.empty())
        return false;
    const std::string line = std::string(name).append(value) + "\r\n";
    return out.AppendText(line.c_str()) > 0;
}

bool KX_AppendHeaderUInt(CKXString& out, const char* name, uint32_t value)
{
    return name && out.AppendFormat("%s%u\r\n", name, value) > 0;
}

int CHTTPParser::Feed(std::string_view bytes)
{
    constexpr std::string_view kBlankLine = "\r\n\r\n";
    const size_t end = bytes.find(kBlankLine);
    if (end == bytes.npos)
        return 0;
    SetText(bytes.substr(0, end));
    return int(end + kBlankLine.size());
}

std::optional<std::string_view> CHTTPParser::NextLine()
{
    const size_t start = m_rest.find_first_not_of("\r\n ");
    if (start == m_rest.npos)
        return std::nullopt;
    const std::string_view line = m_rest.substr(start, m_rest.find_first_of("\r\n", start) - start);
    m_rest.remove_prefix(start + line.size());
    return line;
}

void CHTTPParser::Reset(bool forgetText)
{
    SetText(forgetText ? std::string_view() : m_text);
}

bool CKXHTTPCommand::ParseHeaderLine(std::string_view line)
{
    static constexpr std::pair<std::string_view, std::string KXHTTPFields::*> kTextHeaders[] = {
        {"Host: ", &KXHTTPFields::host},
        {"Location: ", &KXHTTPFields::location},
        {"Authorization: ", &KXHTTPFields::authorization},
        {"WWW-Authenticate: ", &KXHTTPFields::challenge},
        {"User-Agent: ", &KXHTTPFields::userAgent},
        {"Accept: ", &KXHTTPFields::accept},
        {"Accept-Encoding: ", &KXHTTPFields::acceptEncoding},
        {"Transport: ", &KXHTTPFields::transport},
        {"Range: ", &KXHTTPFields::range},
        {"Cookie: ", &KXHTTPFields::cookie},
        {"MIME-Version: ", &KXHTTPFields::mimeVersion},
        {"Cache-Control: ", &KXHTTPFields::cacheControl}};
    for (const auto& [name, field] : kTextHeaders) {
        if (KX_ParseHeaderText(this->*field, line, name))
            return true;
    }
    if (ParseLineCSeq(line))
        return false;
    return ParseLineContentType(line) || ParseLineConnection(line) || ParseLineTransferEncoding(line) ||
           ParseLineContentLength(line) || ParseLineSessionID(line) || ParseLineSetCookie(line) ||
           ParseLineContentEncoding(line);
}

bool CKXHTTPCommand::ParseLineContentType(std::string_view line)
{
    if (!KX_ParseHeaderText(contentType, line, "Content-Type: "))
        return false;
    if (KX_StartsWithNoCase(contentType, "multipart/mixed"))
        boundary = KX_TextAfter(contentType, "boundary=").value_or("");
    return true;
}

bool CKXHTTPCommand::ParseLineConnection(std::string_view line)
{
    const auto value = HeaderValue(line, "Connection: ");
    if (value)
        keepAlive = !value->empty() && !KX_EqualNoCase(*value, "close");
    return value.has_value();
}

bool CKXHTTPCommand::ParseLineTransferEncoding(std::string_view line)
{
    const auto value = HeaderValue(line, "Transfer-Encoding: ");
    if (!value)
        return false;
    chunked = KX_EqualNoCase(*value, "chunked");
    if (chunked) {
        contentLength = 0;
        bodyIsDelimited = true;
    }
    return true;
}

bool CKXHTTPCommand::ParseLineContentLength(std::string_view line)
{
    const auto value = HeaderValue(line, "Content-Length:");
    if (!value)
        return false;
    const std::string_view digits = KX_Trim(*value);
    const auto length = KX_LeadingNumber<uint32_t>(digits);
    if (!length || digits.find_first_not_of("0123456789") != digits.npos) {
        lengthIsInvalid = true;
        return true;
    }
    contentLength = chunked ? 0 : *length;
    bodyIsDelimited = true;
    return true;
}

// RFC 2326 lets blanks stand around the ";" and the "=". The session's owner decides what a short time-out means.
bool CKXHTTPCommand::ParseLineSessionID(std::string_view line)
{
    constexpr uint32_t kDefaultSeconds = 60;
    auto value = HeaderValue(line, "Session: ");
    if (!value)
        return false;
    const auto trimmed = [](std::string_view text) {
        const size_t start = std::min(text.find_first_not_of(" \t"), text.size());
        return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
    };
    sessionId = trimmed(KX_TakeUntil(*value, ';'));
    uint32_t seconds = kDefaultSeconds;
    while (!value->empty()) {
        std::string_view parameter = KX_TakeUntil(*value, ';');
        if (KX_EqualNoCase(trimmed(KX_TakeUntil(parameter, '=')), "timeout"))
            seconds = KX_LeadingNumber<uint32_t>(trimmed(parameter)).value_or(seconds);
    }
    sessionTimeoutSeconds = uint16_t(std::min<uint32_t>(seconds, UINT16_MAX));
    return true;
}

bool CKXHTTPCommand::ParseLineCSeq(std::string_view line)
{
    uint32_t number = 0;
    if (!KX_ParseHeaderUInt(number, line, "CSeq: "))
        return false;
    cseq = uint16_t(number);
    return true;
}

bool CKXHTTPCommand::ParseLineSetCookie(std::string_view line)
{
    const auto value = HeaderValue(line, "Set-Cookie: ");
    if (value)
        setCookies.emplace_back(*value);
    return value.has_value();
}

bool CKXHTTPCommand::ParseLineContentEncoding(std::string_view line)
{
    const auto value = HeaderValue(line, "Content-Encoding: ");
    if (value && value->find("gzip") != value->npos)
        gzip = true;
    return value.has_value();
}

int CKXHTTPCommand::BuildHeaders(CKXString& out)
{
    KX_AppendHeader(out, "Host: ", host);
    KX_AppendHeader(out, "Connection: ", keepAlive ? "keep-alive" : "close");
    KX_AppendHeader(out, "Location: ", location);
    KX_AppendHeader(out, "Authorization: ", authorization);
    KX_AppendHeader(out, "WWW-Authenticate: ", challenge);
    KX_AppendHeader(out, "WWW-Authenticate: ", secondChallenge);
    KX_AppendHeader(out, "Accept: ", accept);
    KX_AppendHeader(out, "Accept-Encoding: ", acceptEncoding);
    KX_AppendHeader(out, "Transport: ", transport);
    KX_AppendHeader(out, "Range: ", range);
    KX_AppendHeader(out, "Cookie: ", cookie);
    if (!cacheHeadersOff) {
        KX_AppendHeader(out, "Pragma: ", "no-cache");
        KX_AppendHeader(out, "Cache-Control: ", "no-store");
    }
    KX_AppendHeader(out, "Content-Type: ", contentType);
    if (!sessionId.empty() && sessionTimeoutSeconds != 0)
        out.AppendFormat("Session: %s; timeout = %u\r\n", sessionId.c_str(), sessionTimeoutSeconds);
    else if (!sessionId.empty())
        out.AppendFormat("Session: %s\r\n", sessionId.c_str());
    if (chunked) {
        KX_AppendHeader(out, "Transfer-Encoding: ", "chunked");
    } else if (contentLength != 0) {
        KX_AppendHeaderUInt(out, "Content-Length: ", contentLength);
        KX_AppendHeader(out, "Content-Encoding: ", gzip ? "gzip" : "");
    }
    KX_AppendHeader(out, "User-Agent: ", userAgent);
    return kOk;
}
