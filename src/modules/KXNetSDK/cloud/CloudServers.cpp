#include "KXNetSDK/cloud/CloudServers.h"

#include <algorithm>

INIMBServer& CCloudServers::GetServer(const CKXUrl& url)
{
    CKXGuard guard(m_lock);
    for (Entry& entry : m_servers) {
        if (entry.server->MatchesKey(url)) {
            ++entry.users;
            return *entry.server;
        }
    }
    m_servers.push_back({ServerPtr(new INIMBServer(url), &INIMBServer::End)});
    m_servers.back().server->Start();
    return *m_servers.back().server;
}

void CCloudServers::ReleaseServer(const INIMBServer& server, bool deletesUnused)
{
    ServerPtr unused(nullptr, &INIMBServer::End); // deleted after the lock
    CKXGuard guard(m_lock);
    const auto entry = std::find_if(m_servers.begin(), m_servers.end(),
                                    [&server](const Entry& other) { return other.server.get() == &server; });
    if (entry != m_servers.end() && --entry->users == 0 && deletesUnused) {
        unused = std::move(entry->server);
        m_servers.erase(entry);
    }
}

void CCloudServers::DeleteAll()
{
    std::vector<Entry> servers; // deleted after the lock
    CKXGuard guard(m_lock);
    servers.swap(m_servers);
}
