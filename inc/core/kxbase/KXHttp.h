// HTTP/1.1 and RTSP/1.0 messages. Parsing is incremental: it is given all unconsumed bytes and says how many it took.
#pragma once

#include "kxbase/KXObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CKXString;

// A header's name includes its ": " and is compared without regard to case. An empty value is an absent one.
bool KX_ParseHeaderText(std::string& field, std::string_view line, std::string_view name);
bool KX_ParseHeaderUInt(uint32_t& value, std::string_view line, std::string_view name);
bool KX_AppendHeader(CKXString& out, std::string_view name, std::string_view value);
bool KX_AppendHeaderUInt(CKXString& out, const char* name, uint32_t value);

// Cuts a text into lines. It points into the caller's bytes.
class CHTTPParser : public CKXObject {
public:
    // Takes the head at the start of the bytes. Returns its size with the blank line, or 0 while it is not whole.
    virtual int Feed(std::string_view bytes);
    // Takes a text that is whole as it is, such as a body.
    void SetText(std::string_view text) { m_text = m_rest = text; }
    // Leading blanks and empty lines are skipped.
    std::optional<std::string_view> NextLine();
    // Back to the first line, or to no text at all.
    virtual void Reset(bool forgetText);

private:
    std::string_view m_text;
    std::string_view m_rest;
};

struct KXHTTPFields {
    static constexpr int kNoHead = 0;
    static constexpr int kMalformed = -1;
    static constexpr int kStatusOk = 200;

    // A response's status, kStatusOk for a parsed request, or one of the two above.
    int code = kNoHead;
    std::string reason;
    std::string method;
    std::string protocol;
    std::string uri;
    std::string host;
    std::string location;
    std::string authorization;
    std::string challenge;
    std::string secondChallenge;
    std::string userAgent;
    std::string accept;
    std::string acceptEncoding;
    std::string transport;
    std::string range;
    bool keepAlive = false;
    bool chunked = false;
    bool cacheHeadersOff = false;
    bool gzip = false;
    std::string cookie;
    std::string mimeVersion;
    std::string contentDescription;
    uint16_t cseq = 0;
    uint16_t sessionTimeoutSeconds = 0;
    std::string sessionId;
    std::string contentDisposition;
    std::vector<std::string> setCookies;
    std::string cacheControl;
    std::string boundary;
    std::string contentType;
    // Whether a parsed head said how its body ends, by a length or by chunks.
    bool bodyIsDelimited = false;
    // A length that is no number, or none that we can hold. Where the body ends is then unknown, so RFC 9112 makes
    // such a response malformed.
    bool lengthIsInvalid = false;
    uint32_t contentLength = 0;
    uint32_t bodyHandled = 0;
};

class CKXHTTPCommand : public CKXObject, public KXHTTPFields {
public:
    virtual void Dump() const;
    virtual void Reset();

    virtual int BuildRequest(CKXString* out, const CKXString* body);
    virtual int BuildResponse(CKXString* out, const CKXString* body);
    virtual int BuildHeaders(CKXString& out);
    // These two write no more than fits into the free space of `out`, and return the body bytes written.
    // No data ends a chunked body.
    virtual int AppendChunk(CKXString& out, std::string_view data);
    virtual int AppendBodyData(CKXString& out, std::string_view data);

    // These return the bytes consumed, 0 when more are needed, or kBadData for a malformed chunk or part.
    virtual int ParseRequest(std::string_view bytes);
    virtual int ParseResponse(std::string_view bytes);
    virtual int RecvRequest(std::string_view bytes, CKXString* body);
    virtual int RecvResponse(std::string_view bytes, CKXString* body);
    virtual int AppendBody(std::string_view bytes, CKXString* body);
    virtual int ParseChunk(std::string_view bytes, CKXString& body);
    virtual int ParsePart(std::string_view bytes, CKXString& body);

    // False for a line that nobody took, and for "CSeq: ", which a derived class also wants to see.
    virtual bool ParseHeaderLine(std::string_view line);
    virtual bool ParseLineConnection(std::string_view line);
    virtual bool ParseLineTransferEncoding(std::string_view line);
    virtual bool ParseLineContentLength(std::string_view line);
    virtual bool ParseLineSessionID(std::string_view line);
    virtual bool ParseLineCSeq(std::string_view line);
    virtual bool ParseLineSetCookie(std::string_view line);
    virtual bool ParseLineContentEncoding(std::string_view line);
    // Offered the lines of a request that nobody took.
    virtual bool IsValid(std::string_view /*line*/) { return true; }

    void SetMethod(std::string_view text) { method = text; }
    void SetProtocol(std::string_view text) { protocol = text; }
    void SetUri(std::string_view text) { uri = text; }
    void SetHost(std::string_view text) { host = text; }

    // A message without a length is complete right after its head.
    bool IsComplete() const;
    // An unknown code is first changed to 400.
    const char* StatusText();

private:
    bool ParseLineContentType(std::string_view line);
    int FinishHead(CKXString& out, const CKXString* body);
    int RecvBody(std::string_view bytes, int consumed, CKXString* body);

    // What is still to come of the current chunk, with its closing line break.
    uint32_t m_chunkLeft = 0;
};

// A quoted-string of RFC 9110, with its quotes and backslashes escaped. Nothing for a text that holds a control
// character, which no quoted-string can carry.
std::optional<std::string> KX_QuotedString(std::string_view text);

// A server's challenge, and the credentials that answer it.
class CKXHTTPAuthen : public CKXObject {
public:
    enum class Kind { Basic = 0, Digest = 1 };

    // Reads `Digest` with its parameters in any order (RFC 7616), which must give the realm and the nonce, or `Basic`
    // with its realm. Anything else fails and changes nothing.
    int Parse(std::string_view challenge);
    int SetUser(std::string_view newUser, std::string_view newPassword);
    int SetChallenge(std::string_view newRealm, std::string_view newNonce);
    void Clear() { *this = CKXHTTPAuthen(); }

    Kind kind = Kind::Basic;
    std::string user;
    std::string password;
    std::string realm;
    std::string nonce;
    // What else a Digest challenge said. The nonce is out of date, but the credentials were right.
    bool stale = false;
    // Whether the server takes qop=auth, and what it wants returned unchanged.
    bool offersAuthQop = false;
    std::string algorithm;
    std::string opaque;
};
