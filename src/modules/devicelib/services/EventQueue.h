#pragma once

#include <map>

#include "devicelib/services/DeviceList.h"

namespace GX_LIB {

struct DvrAlarmMessage {
    SdkHandle device = nullptr;
    std::string address;
    int port = 0;
    int type = 0;
    Bytes data;
};

// Carries link states and alarms from the network worker to the user's callbacks, on the event thread, with no lock
// held.
class CEventQueue {
public:
    explicit CEventQueue(const CDeviceList& devices) : m_devices(devices) {}

    bool Start();
    // What is still queued is dropped.
    void Stop();

    void SetDisconnectCallback(SdkDisconnectCallback callback, void* user);
    void SetReconnectCallback(SdkReconnectCallback callback, void* user);
    void SetMessageCallback(SdkMessageCallback callback, void* user);
    bool HasReconnectCallback() const;

    void QueueState(CDvrDevice& device);
    // Messages that pile up are delivered newest first.
    void QueueMessage(DvrAlarmMessage message);
    void DropDevice(const CDvrDevice& device);

private:
    template <class Function>
    struct Callback {
        Function function = nullptr;
        void* user = nullptr;
    };

    struct StateChange {
        SdkHandle device;
        bool isOnline;
    };

    void EventThreadProc();
    // False when none was waiting.
    bool DeliverState();
    bool IsNews(const StateChange& change);
    bool DeliverMessage();

    const CDeviceList& m_devices;
    mutable os::Mutex m_lock;
    Callback<SdkDisconnectCallback> m_onDisconnect;
    Callback<SdkReconnectCallback> m_onReconnect;
    Callback<SdkMessageCallback> m_onMessage;
    std::deque<StateChange> m_states;
    // What each device's user was told last: a state is told only when it is news. Before any, online.
    std::map<const void*, bool> m_toldOnline;
    std::vector<DvrAlarmMessage> m_messages;
    COSThread m_thread;
};

} // namespace GX_LIB
