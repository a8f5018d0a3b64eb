#pragma once

#include "KXMedia/KXMsg.h"
#include "KXNetSDK/session/SessionSlot.h"
#include "KXNetSDK/session/TalkSession.h"
#include "devicelib/SdkTypes.h"

#include <memory>
#include <utility>
#include <vector>

class IZUTADevice;

// The one talk connection of a device, which all its IZUTATalk objects share: through the library, or over a session.
// Events: PacketReceived, TalkCodec, SourceStarted and SourceFailed, each with no lock held, so that a subscriber may
// close the talk and so let go of this object. A talk through the library is started on the device's task, which
// holds this object until the start has ended.
class IZUTATalkDevice final : public CKXObject, public std::enable_shared_from_this<IZUTATalkDevice> {
public:
    IZUTATalkDevice(IZUTADevice& device, const CKXUrl& url) : m_device(device), m_url(url) {}
    ~IZUTATalkDevice() override { Close(); }

    // While the device logs in this does nothing, and the device calls it again afterwards. When the talk is open
    // already it only repeats the codec, for a subscriber that has just come.
    int Open();
    void Close();
    // After the library has logged in again: a talk through it is made afresh, as the device has forgotten it.
    void Restore();
    // kFailed, and once SourceFailed, when the device can no longer take it.
    int SendAudio(CPacket* packet);
    void SetCredentials(const StreamKeys& keys);
    // Whether the device sends its sound. Only a session can ask for that.
    void SetOption(bool hearsDevice);

    IKXSignal& Events() { return m_events; }

private:
    // Holds the open lock. What is told under it is told once the outermost hold has let go of it, with this object
    // held across, as a subscriber may let go of it.
    class Hold {
    public:
        explicit Hold(IZUTATalkDevice& talk);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        IZUTATalkDevice& m_talk;
    };

    int OpenThroughLibrary();
    void StartThroughLibrary(uint64_t ticket);
    int OpenSession();
    CKXUrl SessionUrl() const;
    static void OnSdkData(SdkHandle talk, const uint8_t* data, int length, int source, void* user);
    // The device will take no more of this talk through the library, which must let it go.
    void ReleaseEnded(SdkHandle talk);
    void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);
    // Under a Hold, which tells it.
    void Notify(KXEvent code, int value, int extra = 0);

    IZUTADevice& m_device;
    const CKXUrl m_url;
    IKXSignal m_events;
    std::atomic<int> m_codec = kCodecNone;

    // The callbacks never take it, as closing waits for them. Taken through a Hold.
    CKXMutex m_openLock;
    int m_holds = 0;
    std::vector<std::pair<KXEvent, CKXMsg>> m_notices;
    SdkHandle m_talk = nullptr;
    // Counts the closes, so that a start that a close has overtaken gives up what it made.
    uint64_t m_ticket = 0;
    bool m_isStarting = false;
    bool m_hasReportedBreak = false;
    CSessionSlot<CZUTATalk> m_session;
    std::optional<bool> m_hearsDevice;
};
