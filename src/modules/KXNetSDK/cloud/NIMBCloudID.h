#pragma once

#include "KXNetSDK/device/LoginTask.h"

#include <string>

class INIMBServer;

// One cloud identifier on one server, and the local port to which it is mapped.
// Its lock is taken after the server's table and a device's fields, and is never held while it emits.
class INIMBCloudID final : public CKXObject {
public:
    // The mapping has changed or failed: the port is the data, and the bridge's result the parameter.
    static constexpr KXEvent kLinked{100};
    // From this many failures on, each pass of the server repeats the report.
    static constexpr int kManyFailures = 10;

    struct Status {
        uint16_t port = 0;
        int failures = 0;
        bool isOnline = false;      // at the last poll
        bool isReconnected = false; // the mapping has been reset
    };

    INIMBCloudID(INIMBServer& server, std::string text);

    const std::string& Text() const { return m_text; }
    IKXSignal& Signal() { return m_signal; }
    Status GetStatus() const;
    uint16_t GetPort() const { return GetStatus().port; }
    void ClearFailures();
    void ClearReconnected();

    // For the server's thread. Asks the cloud about an unmapped identifier; true when a mapping is to start now.
    bool Poll();
    void StartMapping() { m_mapping.Start(); }
    bool IsMapping() const { return m_mapping.IsRunning(); }

    // Deletes the mapping, which the server's next pass then makes again.
    void Reset();
    // Waits for a running attempt, and deletes the mapping. Afterwards the server may go.
    void Close();

private:
    bool IsMappingDue();
    void Map();
    void OnMapped(uint16_t port);
    void OnMappingFailed(uint16_t port, int result);
    void DeleteMapping();
    void Report(uint16_t port, int result);

    INIMBServer& m_server;
    const std::string m_text;
    IKXSignal m_signal;
    int m_passCount = 0; // the server's thread's

    mutable CKXMutex m_lock;
    Status m_status;

    CLoginTask m_mapping;
};
