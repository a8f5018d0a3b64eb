#pragma once

#include "KXMedia/KXMediaDesc.h"
#include "ZUTANetSDK/DVRClient.h"
#include "ZUTANetSDK/DVRPacket.h"

enum class DVRStreamState { Detached = 0, Attached = 1, Connected = 2, Failed = 3, Receiving = 4 };

// data: the DVRStreamState; param: the error.
inline constexpr auto kDvrStreamStateEvent = KXEvent(2130);

// A media connection, bound to a session's login. It fails when its session does, and tries again without end.
class IDVRStream : public IDVRSocket, public IDVRState<DVRStreamState> {
public:
    IDVRStream(const CKXUrl& device, std::shared_ptr<IDVRClient> session, int channel, int streamType);

    int Subscribe(void* user, KXSignalCallback callback) { return Signal().Connect(user, callback); }
    int Unsubscribe(void* user, KXSignalCallback callback) { return Signal().Disconnect(user, callback); }
    void Step(int* wait);
    // The control session of its stream type, which it holds for as long as it lives.
    const std::shared_ptr<IDVRClient>& Session() const { return m_session; }

protected:
    virtual void SendStreamRequest();
    virtual void Reset() { Close(); }
    void SetState(DVRStreamState state, int error = kOk);

    const std::shared_ptr<IDVRClient> m_session;

private:
    void Connect(int* wait);
    void Fail(int error);

    const CKXUrl m_device;
    const int m_channel;
    const int m_streamType;
    CKXTimeout m_retry;
};

// Emits frames as KXEvent::PacketReceived, from the first key frame on.
class IDVRStreamLive : public IDVRStream {
public:
    using IDVRStream::IDVRStream;

    // For any thread; kWrongState while there is none.
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc);
    int GetLastPacket(KXPtr<CPacket>& packet);

protected:
    // Under the media lock.
    virtual void OnRecvMedia(const KXPtr<CPacket>& frame);

    KXPtr<CPacket> m_lastPacket;

private:
    int OnMessage(const DVRMessage& message) override;
    void Reset() override;

    IDVRPacket m_reassembler;
    CKXMutex m_mediaLock;
    KXPtr<CKXMediaDesc> m_desc;
};

// Also asks for the device's analytics, and emits every frame.
class IDVRStreamSmart final : public IDVRStreamLive {
public:
    using IDVRStreamLive::IDVRStreamLive;

private:
    void SendStreamRequest() override;
    void OnRecvMedia(const KXPtr<CPacket>& frame) override { m_lastPacket = frame; }
};
