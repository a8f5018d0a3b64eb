#pragma once

#include "KXNetSDK/session/SessionSlot.h"
#include "KXNetSDK/stream/StreamUrl.h"
#include "KXNetSDK/stream/ZUTAStreamBase.h"
#include "devicelib/SdkTypes.h"

class IZUTADevice;

// Plays one sub-stream of one channel, for any number of IZUTAStream objects. Packets leave by its own signal;
// SourceStarted and SourceFailed by the device's, to which a stream listens before the adapter exists.
class IZUTAStreamLive final : public IZUTAStreamBase {
public:
    IZUTAStreamLive(IZUTADevice& device, const LiveAddress& address);
    ~IZUTAStreamLive() override;

    // Also starts it. The URL only goes into events and logs.
    int Open(const CKXUrl& url) override;
    int Close() override;
    // Switches to the sub-stream with this "ids" number.
    int SendData(intptr_t ids) override;
    int RequestKeyFrame() override;
    // Only a session can do these.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    int Pause() override;
    int Resume() override;
    int SendUserData(int kind, ByteSpan first, ByteSpan second) override;
    int SendRequest(int first, int second) override;
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third) override;

    // While the device logs in this does nothing, and the device calls it again afterwards.
    int OnStart();
    // It then refuses to start until it has been closed and opened.
    int OnStop();
    // Lets a stopped adapter start again, for a device that has logged in anew.
    void Revive();
    // A new login has told fewer channels than this one's: it ends, and says so with kNotFound.
    void OnChannelGone();

    uint32_t Idc() const { return m_idc; }

private:
    // How a start has ended. It is told without the mutex, since subscribers may call the adapter.
    struct Outcome {
        int result = kOk;
        KXEvent event = KXEvent::SourceStarted;
        std::optional<CKXMsg> message;
    };

    static void OnRealData(SdkHandle play, int kind, const uint8_t* data, int length, void* user);

    Outcome StartLocked();
    // Queues the library's play on the device; StartPlay then makes it without the mutex, for that ticket.
    Outcome Play();
    void StartPlay(int ticket);
    Outcome TakePlay(SdkHandle login, SdkHandle play, int error);
    Outcome PlayOverSession();
    void OnSessionEvent(void* sender, KXEvent code, void* data, intptr_t param);
    int Notify(Outcome outcome);
    void StopSession();
    int Channel() const;

    IZUTADevice& m_device;
    const uint32_t m_idc;
    const int m_sequence;

    // Under m_mutex.
    int m_stream;
    SdkHandle m_login = nullptr;
    SdkHandle m_play = nullptr;
    // Every stop and every start draws a new one, so a play made for an older one is ended at once.
    int m_ticket = 0;
    bool m_isStarting = false;

    CSessionSlot<IKXStream> m_session;
};
