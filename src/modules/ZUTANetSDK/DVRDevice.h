#pragma once

#include "ZUTANetSDK/DVRStream.h"
#include "kxbase/KXThread.h"

#include <array>
#include <map>

// Steps one device's sessions and streams on one worker. It only watches them: a stream ends with its last user, and
// a session with its last stream. A pass holds what it steps, so a user may let go on any thread.
class IDVRDevice : public CKXObject {
public:
    // One for each stream type.
    static constexpr int kSessionCount = 5;

    IDVRDevice(const CKXUrl& url, IDVRClient::CustomIdSource customId) : m_url(url), m_customId(std::move(customId)) {}

    int Start(CKXThreadPool& pool);
    void Stop();
    bool IsFor(const CKXUrl& url) const;

    // Shares an open stream of the same channel and type.
    int OpenStream(std::shared_ptr<IDVRStreamLive>& stream, int channel, int streamType, bool isSmart);
    // Repeats the events of session 0.
    IKXSignal& Signal() { return m_signal; }

private:
    std::shared_ptr<IDVRClient> GetClient(int index);
    void OnPolling(const CKXMessageT* message, uint64_t tick, int* wait);
    void Relay(void*, KXEvent code, void* data, intptr_t param) { m_signal.Emit(this, code, data, param); }

    const CKXUrl m_url;
    const IDVRClient::CustomIdSource m_customId;
    IKXSignal m_signal;

    CKXMutex m_lock;
    CKXThreadPool* m_pool = nullptr;
    std::array<std::weak_ptr<IDVRClient>, kSessionCount> m_sessions;
    // By channel and stream type.
    std::map<std::pair<int, int>, std::weak_ptr<IDVRStreamLive>> m_streams;
};
