/*
 * Runs the server tool as a child process and learns about its sessions by searching the output it
 * has printed so far. The port from the first start is kept for later ones. The log queries need a
 * running process, so they may not be called between Kill and Restart.
 */
#include "support/RtspServer.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace test {

RtspServer::RtspServer(std::string arguments) : m_arguments(std::move(arguments))
{
    Restart();
}

void RtspServer::Restart()
{
    // emplace ends the old server before the new one starts, which needs the same port. The first
    // start passes 0 and then reads the real number.
    m_process.emplace("exec " + Quote(ToolPath("rtspserver")) + " port=" + m_port + " " + m_arguments);
    m_port = m_process->ReadLine();
}

int RtspServer::Count(const std::string& line) const
{
    const std::string log = m_process->Output();
    int count = 0;
    for (size_t at = log.find(line); at != log.npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

int RtspServer::MostSessionsAtOnce() const
{
    std::istringstream log(m_process->Output());
    std::set<std::string> open;
    size_t most = 0;
    for (std::string line; std::getline(log, line);) {
        // "session opened 5" splits into "session opened" and "5".
        const size_t space = line.rfind(' ');
        const std::string event = line.substr(0, space);
        const std::string id = space == line.npos ? "" : line.substr(space + 1);
        // A teardown and a later close of one session erase the same id; the second erase does
        // nothing.
        if (event == "session opened")
            open.insert(id);
        else if (event == "teardown" || event == "session closed")
            open.erase(id);
        most = std::max(most, open.size());
    }
    return int(most);
}

} // namespace test
