#include "support/RtspServer.h"

namespace test {

RtspServer::RtspServer(std::string arguments) : m_arguments(std::move(arguments))
{
    Restart();
}

void RtspServer::Restart()
{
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

} // namespace test
