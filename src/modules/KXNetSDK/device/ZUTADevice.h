#pragma once

#include "KXMedia/StreamKeys.h"
#include "KXNetSDK/device/LoginErrors.h"
#include "KXNetSDK/device/LoginTask.h"
#include "KXNetSDK/device/StartLane.h"
#include "KXNetSDK/device/ZUTAChannel.h"
#include "devicelib/SdkTypes.h"
#include "kxbase/KXUrl.h"

#include <deque>
#include <map>

class CZUTAStreamBase;
class IZUTAManager;
class IZUTAStreamFile;
class IZUTATalkDevice;

// One device: its logins, its events, and what is open on it. The manager makes, shares and deletes it.
//
// Lock order: the channel table, the file list or the talk lock; an adapter's mutex; the login lock; the field lock.
// The login lock is never held while an event is emitted or an adapter is called. The announce lock is held only
// while the device's own events are emitted.
class IZUTADevice : public CKXObject {
public:
    enum class LoginState { Idle = 0, LoggingIn = 1, LoggedIn = 4, LoggedOut = 5, CloudLoggingIn = 7 };
    // The codes of the state signal.
    static constexpr KXEvent kOnline{4};
    static constexpr KXEvent kOffline{5};

    explicit IZUTADevice(IZUTAManager& manager);
    ~IZUTADevice() override;

    // For the manager, under its list's lock. The count starts with the manager's own reference, and deletes nothing.
    int AddRef() { return ++m_refCount; }
    int Release() { return --m_refCount; }
    void MarkReleased() { m_isReleased = true; }
    bool IsReleased() const { return m_isReleased; }
    bool MatchesKey(const std::string& key) const;
    IZUTAManager& Manager() const { return m_manager; }

    // Starts the login.
    virtual int Open(const std::string& key, const std::string& url);
    virtual int Close() { return Logout(); }
    // Starts the login of an idle device; one that has failed is not tried again.
    // With `reconnect` it gives up sessions, if it has used them, and starts all that is open through the library.
    virtual int Connect(bool reconnect);

    virtual bool IsCloudDevice() const { return false; }
    virtual const char* GetCloudID() const { return nullptr; }

    // kOk at once when no login is under way, even after a failed one; otherwise how it ends, or kTimeout.
    int WaitLogin(int milliseconds);
    // kOk only when the login has not failed, and does not fail or run on within the time.
    int EnsureLogin(int milliseconds);
    LoginState GetLoginState() const;
    int GetLoginResult() const;
    int GetError() const;

    // Null while logged out.
    SdkHandle GetMainLogin() const { return m_mainLogin; }
    // Sub-streams have a login of their own, which the first of them waits for; without it they use the main one. A
    // failed one is not tried again until the device is back.
    SdkHandle GetLoginHandle(int playType);
    // Runs a start that waits on the network, after those that the same owner queued before it, on a task of the
    // owner's. So no caller's thread waits for the device, and a start that waits long for its answer holds up no other
    // owner's starts. Logout drops what is queued.
    void QueueStart(const void* owner, std::function<void()> start);
    // In the lane of all who name no owner.
    void QueueStart(std::function<void()> start) { QueueStart(nullptr, std::move(start)); }
    SdkDeviceInfo GetDeviceInfo() const;

    CKXUrl GetUrl() const;
    // The keys that its logins and re-logins use belong to what the device is: the manager gives them before the first
    // login, and never changes them, so that no user of a shared device logs in with another's keys. A user with other
    // keys gets a device of its own.
    void SetCredentials(const StreamKeys& keys);
    // Whether its logins use these keys; an empty one stands for the default key, as it does on the link.
    bool HasLoginKeys(const StreamKeys& keys) const;
    // The third key, which only the sessions use.
    void SetMediaKey(const char* media);
    StreamKeys GetCredentials() const;
    // Adds ZUTAAccessProtocol bits.
    void SetAccessProtocol(uint32_t protocols) { m_accessProtocols |= protocols; }
    bool HasAccessProtocol(uint32_t mask) const { return (m_accessProtocols & mask) != 0; }
    uint32_t GetAccessProtocol() const { return m_accessProtocols; }
    // With this option, URLs that allow it are served by sessions and not by the library. It starts off.
    void SetNewProtocol(bool isOn) { m_isNewProtocolOn = isOn; }
    bool IsNewProtocolOn() const { return m_isNewProtocolOn; }
    bool UsesSessions() const;
    // A cloud device is not, until its port has been mapped to this computer.
    bool IsReachable() const;
    // Gives the session the keys and the custom identifier, and opens it at this device with the URL's path.
    int OpenSession(CZUTAStreamBase& session, CKXUrl url) const;
    // True, with Connect(true) done, for the event by which a session says that the device speaks none.
    bool FallsBackAfter(KXEvent code, const void* data);
    // Local time; unset while the link is up.
    CKXTime GetDisconnectTime() const;
    // Logged in, and the link not lost since.
    bool IsLinkUp() const { return GetMainLogin() && !GetDisconnectTime().IsSet(); }

    // DeviceLogin, DeviceDisconnected, DeviceReconnected, and what live adapters notify; each with a CKXMsg.
    IKXSignal& Events() { return m_events; }
    IKXSignal& StateSignal() { return m_stateSignal; }
    // The library has lost the link: DeviceDisconnected, after the DeviceLogin of a login that is ending.
    void OnLinkLost();
    // The library has logged in again: DeviceReconnected, and the talk is made afresh. Live streams go on by
    // themselves, and file adapters start again when they hear the event.
    void OnLinkBack();
    // The library's new login after a lost link was refused, and it will not ask again: the login has failed.
    void OnReloginRefused(int loginError);

    // One of the device's own three events. Returns the number of subscribers called.
    int Emit(KXEvent code, int value);
    // Runs the call while none of those three can be emitted, so that what it sees of the state is what the next one
    // changes.
    template <class Call>
    void BetweenEvents(Call call)
    {
        CKXGuard guard(m_announceLock);
        call();
    }

    // The adapter for "mode=real&idc=%u&ids=%u", shared by all who ask for it. Each gives it back with ReleaseLive.
    int OpenLive(KXPtr<IZUTAStreamLive>& live, const CKXUrl& url);
    int ReleaseLive(const IZUTAStreamLive& live);
    // A file adapter is started or failed when a login ends. Removing it waits for that.
    int AddFileStream(IZUTAStreamFile& file);
    int RemoveFileStream(IZUTAStreamFile& file);
    // The one talk connection, made with its first user's URL. Each user opens it, and gives it back; the last ends it.
    IZUTATalkDevice& GetTalkDevice(const CKXUrl& url);
    void ReleaseTalkDevice();

protected:
    // Note and forget the loss of the link.
    virtual void Touch();
    virtual void ClearTouch();
    // On the login task, after DeviceLogin was emitted.
    virtual void OnConnected();
    virtual void OnDisconnected();

    // Under the field lock: enters the state and has Login run on the login task.
    void StartLogin(LoginState state);
    // Records how a login has ended, and wakes those who wait for it.
    void EndLogin(int result);
    // Waits for the login task first.
    int Logout();
    // False when the library refused.
    bool LogoutAll();
    // Before a logout that the adapters outlive, as it would leave them with dead handles.
    void EndPlays();
    std::vector<KXPtr<IZUTAStreamLive>> LiveAdapters();

    mutable CKXMutex m_fieldLock;
    std::string m_key;
    CKXUrl m_url;
    LoginState m_loginState = LoginState::Idle;
    int m_loginResult = kOk;
    int m_error = kOk;

private:
    void Login();
    int LoginMain();
    SdkHandle LoginSecond();
    SdkHandle CallLogin(SdkDeviceInfo& info, int& loginError) const;
    bool IsLoggingIn() const;
    void FallBackToLibrary();
    // After a new login: the device may have another count of channels, and has forgotten the talk.
    void RestoreAfterRelogin();
    void EndGoneChannels();
    std::shared_ptr<IZUTATalkDevice> TalkDevice();
    void ForEachFile(const std::function<void(IZUTAStreamFile&)>& call);
    void EndStarts();
    void StartListen();
    void StopListen();
    // The three fields that every log line of the device begins with: "===>ZUTADevice(%s/%d), ID = %p, ".
    struct LogHead {
        std::string name;
        int port;
        const void* address;
    };
    LogHead Head() const;

    IZUTAManager& m_manager;
    std::atomic<int> m_refCount = 1;
    std::atomic<bool> m_isReleased = false;
    std::atomic<uint32_t> m_accessProtocols = 0;
    std::atomic<bool> m_isNewProtocolOn = false;
    IKXSignal m_events;
    IKXSignal m_stateSignal;

    // Under the field lock.
    os::Condition m_loginEnded;
    StreamKeys m_keys;
    SdkDeviceInfo m_info{};
    CKXTime m_disconnectTime = CKXTime::FromPacked(0);

    // Held while the device's own events are emitted, and across the end of a login, so that the loss of its link is
    // told after it.
    CKXMutex m_announceLock;
    // Held for the whole of every login and logout.
    CKXMutex m_loginLock;
    std::atomic<SdkHandle> m_mainLogin = nullptr;
    SdkHandle m_secondLogin = nullptr;
    std::atomic<bool> m_secondLoginFailed = false;
    SdkExtraChannels m_extraChannels{};
    bool m_isListening = false;

    CKXMutex m_channelLock;
    std::map<uint32_t, IZUTAChannel> m_channels;

    CKXMutex m_fileLock;
    std::vector<IZUTAStreamFile*> m_files;

    CKXMutex m_talkLock;
    // Shared with a start of it that is under way.
    std::shared_ptr<IZUTATalkDevice> m_talk;
    int m_talkUsers = 0;

    CKXMutex m_startLock;
    std::map<const void*, std::unique_ptr<CStartLane>> m_startLanes;

    CLoginTask m_loginTask;
    CLoginTask m_reconnectTask;
    // Off the library's thread: the end of what is open after its new login was refused, and the new talk after an
    // accepted one.
    CLoginTask m_refusalTask;
    CLoginTask m_restoreTask;
};
