#pragma once

#include "KXNetSDK/cloud/NIMBCloudID.h"
#include "devicelib/CloudSdk.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXUrl.h"

#include <map>

// One cloud server. Its thread logs in through a bridge, and then keeps every identifier that is in use mapped.
// The table's lock is never held while the bridge is asked, so that opening a device does not wait for the cloud.
class INIMBServer final : public CKXThread {
public:
    using CloudIdPtr = std::shared_ptr<INIMBCloudID>;

    // The codes of the signal. A port report has a CKXMsg of identifier and port as data, and the channel as parameter.
    static constexpr KXEvent kStopped{0};
    static constexpr KXEvent kPortReport{100};
    static constexpr KXEvent kServiceAddress{500};

    explicit INIMBServer(const CKXUrl& url) : CKXThread("NIMBServer"), m_url(url) {}
    // Waits for the running mappings before the bridge goes.
    ~INIMBServer() override;
    // Stops and deletes a server from any thread, also in a call that it or one of its mappings makes: on its own
    // thread, deletion waits until the thread has ended after that call.
    static void End(INIMBServer* server);

    // The same scheme, host and port.
    bool MatchesKey(const CKXUrl& url) const;
    IKXSignal& Signal() { return m_signal; }

    // The first URL that has the second library's settings gives them; they wait for a login that succeeds.
    void ConfigureMrv(const std::string& url);

    // Shared by all who name it, each of whom gives it back. kFull when the table is.
    int GetCloudID(CloudIdPtr& cloudId, const std::string& text);
    void ReleaseCloudID(const INIMBCloudID& cloudId);
    bool IsShared(const INIMBCloudID& cloudId) const;

    // For the identifiers, which are served only after the login.
    GX_LIB::ICloudBridge& Bridge() const { return *m_bridge; }
    void ReportPort(const std::string& cloudId, uint16_t port, int channel);

private:
    struct Entry {
        CloudIdPtr cloudId;
        int users = 0;
    };

    int Run() override;
    // Tells the subscribers, once, and has the bridge give up its waits, so that the thread ends soon.
    void BeginStop();
    // What stands after "@" in a host's place may be the rest of a password.
    std::string ServerForLog() const { return KX_MaskUrl(m_url.HostAndPort()); }
    bool Login();
    void ApplySettings();
    // Gives the wait until the next pass.
    int PollPass();
    void StartMapping(const CloudIdPtr& cloudId);
    // An identifier that is being mapped stays for a later call.
    void CloseUnused();

    const CKXUrl m_url;
    IKXSignal m_signal;
    std::atomic<bool> m_isStopping = false;

    CKXMutex m_loginLock;
    std::atomic<GX_LIB::ICloudBridge*> m_bridge = nullptr; // owned; set once
    std::string m_settings;
    bool m_hasAppliedSettings = false;

    mutable CKXMutex m_tableLock;
    std::map<std::string, Entry> m_table;
};
