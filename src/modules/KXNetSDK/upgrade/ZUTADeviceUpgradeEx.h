#pragma once

#include "KXNetSDK/session/SessionSlot.h"
#include "KXNetSDK/session/UploadSession.h"
#include "KXNetSDK/upgrade/ZUTADeviceUpgrade.h"

// Uploads firmware over a session, and once through the library instead when the device speaks no sessions.
// Events: those of the session. After a fallback those of the device, with SourceStarted, whose value is the result
// of the start, in place of the login. One thread at a time calls it, and a subscriber only asks for the status.
class IZUTADeviceUpgradeEx final : public IZUTADeviceUpgrade {
public:
    explicit IZUTADeviceUpgradeEx(ZUTAManagerPtr manager);

    int SetCredentials(const char* encrypt, const char* decrypt) override;
    // Connects nothing yet.
    int Open(const CKXUrl& url) override;
    int Close() override;
    int Connect(void* user, KXSignalCallback callback) override { return m_events.Connect(user, callback); }
    int Disconnect(void* user, KXSignalCallback callback) override { return m_events.Disconnect(user, callback); }

    int StartUpgrade(const char* path) override;
    int StopUpgrade() override;
    int GetState() override;
    int GetProgress() override;

private:
    void OnSessionEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void OnDeviceEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void FallBack();
    int OpenEx();
    int AwaitLogin();
    void Notify(KXEvent code, int value);

    IKXSignal m_events;
    CSessionSlot<CZUTAUpgrade> m_session;
    CKXUrl m_url;

    CKXMutex m_settingsLock;
    StreamKeys m_keys;
    std::string m_path;

    // Logging in and announcing the file take long, and the thread of the sessions must not wait.
    std::atomic<bool> m_isStopping = false;
    CLoginTask m_fallback;
};
