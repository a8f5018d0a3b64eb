#pragma once

#include "kxbase/KXHttp.h"
#include "kxbase/KXSocket.h"

// The URL of a request. It must have a path.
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
    // `body` carries the request's body in and the response's out. Returns the status code, or kFailed.
    int Request(const char* method, std::string_view url, CKXString* body, int milliseconds);
    int SendRequest(CKXHTTPCommand* request, const CKXString* body, int milliseconds);
    int RecvResp(CKXHTTPCommand* response, CKXString* body, int milliseconds);

private:
    int ConsumeReceived(CKXHTTPCommand& response, CKXString& body);

    CKXHTTPUrl m_url;
    CKXHTTPCommand m_request;
    CKXHTTPCommand m_response;
};
