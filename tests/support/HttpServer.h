#pragma once

#include "support/Process.h"

namespace test {

// Python's HTTP server. GET serves the files of a folder. POST answers with the request's body, in the way that the
// path names: "/sized", "/chunked" (one chunk), "/closed" (no length), "/gzip" or "/cut" (shorter than its length);
// "/endless", "/endless-chunked" and "/gigabyte" (1 GiB by its length) send until the client leaves; any other path
// gives 404, but for "/", which is "/sized". "/negative-length", "/length-past-64-bits" and "/length-with-words" send
// such a length and the body and wait for the client to leave.
class HttpServer {
public:
    // The host is an address of loopback, such as "::1".
    explicit HttpServer(const std::string& nativeFolder = "/nonexistent", const std::string& host = "127.0.0.1")
        : m_process("exec python3 " + Quote(SourcePath("tests/support/http_server.py")) + " " + Quote(nativeFolder) +
                    " " + Quote(host)),
          m_authority((host.find(':') != host.npos ? "[" + host + "]" : host) + ":" + m_process.ReadLine())
    {
    }

    std::string Url(const std::string& path) const { return "http://" + m_authority + path; }
    // A line for each request so far.
    std::string Requests() const { return m_process.Errors(); }

private:
    Process m_process;
    std::string m_authority;
};

} // namespace test
