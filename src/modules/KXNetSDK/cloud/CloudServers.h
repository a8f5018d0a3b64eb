#pragma once

#include "KXNetSDK/cloud/NIMBServer.h"

// Shares one running server per scheme, host and port. Servers are deleted outside the lock, as that may take long.
class CCloudServers {
public:
    // Each user gives it back.
    INIMBServer& GetServer(const CKXUrl& url);
    // With `deletesUnused` the server goes with its last user, and otherwise with DeleteAll.
    void ReleaseServer(const INIMBServer& server, bool deletesUnused);
    void DeleteAll();

private:
    // A server that its last user lets go of in a call of its own ends after that call.
    using ServerPtr = std::unique_ptr<INIMBServer, decltype(&INIMBServer::End)>;

    struct Entry {
        ServerPtr server;
        int users = 1;
    };

    CKXMutex m_lock;
    std::vector<Entry> m_servers;
};
