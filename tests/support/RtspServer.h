#pragma once

#include "support/Process.h"

namespace test {

// tools/rtspserver, which explains its arguments.
//     RtspServer server(RtspServer::Loop("/cam", clip));    server.Url("/cam")
class RtspServer {
public:
    explicit RtspServer(std::string arguments);

    // The arguments that serve a clip once in each session, or without end.
    static std::string Once(const std::string& path, const std::string& clip)
    {
        return " " + path + " clip=" + Quote(clip) + " ";
    }
    static std::string Loop(const std::string& path, const std::string& clip) { return Once(path, clip) + "loop=1 "; }

    // `start` is all that stands before the host: "rtspu://", "rtsp://user:password@".
    std::string Url(const std::string& path, const std::string& start = "rtsp://") const
    {
        return start + "127.0.0.1:" + m_port + path;
    }

    // Since it was last started.
    int SessionsOpened() const { return Count("session opened"); }
    int SessionsClosed() const { return Count("session closed"); }
    // Between each session's opening and its client's request to end it, or its end, as the server tells them.
    int MostSessionsAtOnce() const;

    void Kill() { m_process.reset(); }
    // On the same port.
    void Restart();

private:
    int Count(const std::string& line) const;

    const std::string m_arguments;
    std::string m_port = "0";
    std::optional<Process> m_process;
};

} // namespace test
