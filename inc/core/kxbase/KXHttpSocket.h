#pragma once

#include "kxbase/KXHttp.h"
#include "kxbase/KXSocket.h"

// The URL of a request. Without a path it asks for "/".
class CKXHTTPUrl : public CKXObject {
public:
    int Parse(std::string_view text);
    bool IsSame(std::string_view text) const { return !text.empty() && text == m_url; }
    virtual void Dump() const;

    std::string m_url;
    std::string m_protocol;
    std::string m_host;
    std::string m_path;
    std::string m_ip;
    uint16_t m_port = 0;
};

// One request at a time, on the caller's thread.
class CKXHTTPSocket : public CKXSocketTCP {
public:
    // No answer that a page asks for is larger; a larger one fails as soon as it is known to be, before it is held.
    static constexpr int kLargestBody = 16 << 20;

    // `body` carries the request's body in and the response's out. Returns the status code, or kFailed. The time is
    // the longest that sending and receiving take together.
    int Request(const char* method, std::string_view url, CKXString* body, int milliseconds);
    int SendRequest(CKXHTTPCommand* request, const CKXString* body, int milliseconds);
    int RecvResp(CKXHTTPCommand* response, CKXString* body, int milliseconds);

private:
    // The body as it arrives. Kept in pieces, it is never copied while it grows, so what is held stays within the
    // limit; it is joined once it is whole.
    class BodyPieces {
    public:
        // Where the next bytes go: empty, and with the memory that it had, so that the heap does not grow with it.
        CKXString& Next()
        {
            m_next.Reset(false);
            return m_next;
        }
        // False when the next piece would take the body past the limit.
        bool KeepNext();
        int MoveTo(CKXString& body);

    private:
        std::vector<std::string> m_pieces;
        CKXString m_next;
        int m_size = 0;
    };

    int ConsumeReceived(CKXHTTPCommand& response, BodyPieces& pieces);

    CKXHTTPUrl m_url;
    CKXHTTPCommand m_request;
    CKXHTTPCommand m_response;
};
