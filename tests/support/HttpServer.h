#pragma once

#include "support/Process.h"

namespace test {

// Python's HTTP server. GET serves the files of a folder. POST answers with the request's body, in the way that the
// path names: "/sized", "/chunked" (one chunk), "/closed" (no length), "/gzip" or "/cut" (shorter than its length);
// "/endless", "/endless-chunked" and "/gigabyte" (1 GiB by its length) send until the client leaves; any other path
// gives 404.
class HttpServer {
public:
    explicit HttpServer(const std::string& nativeFolder = "/nonexistent")
        : m_process("exec python3 " + Quote(SourcePath("tests/support/http_server.py")) + " " + Quote(nativeFolder)),
          m_port(m_process.ReadLine())
    {
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + m_port + path; }
    // A line for each request so far.
    std::string Requests() const { return m_process.Errors(); }

private:
    Process m_process;
    std::string m_port;
};

} // namespace test
