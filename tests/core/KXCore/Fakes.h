// What stands around the sources and players in their tests: streams, show and loudspeaker.
#pragma once

#include "KXMedia/KXModule.h"
#include "KXMedia/KXShow.h"
#include "kxbase/KXStream.h"
#include "support/Engine.h"
#include "support/Packets.h"

namespace test {

using Numbers = std::vector<int>;

// From the first to the last, up or down.
Numbers Span(int first, int last, int step = 1);
Numbers operator+(Numbers a, const Numbers& b);

// H.264 whose pictures show their own number; a key frame every 25 frames.
Packets NumberedPackets(int count = 150, int intervalMs = 40);
CKXTime ClipTime(int milliseconds);

inline KXWindowHandle Window(uintptr_t id)
{
    return reinterpret_cast<KXWindowHandle>(id);
}

// The far end of a stream that the engine has made. It outlives the stream.
class Camera {
public:
    void Emit(KXEvent code, void* data = nullptr) { signal.Emit(nullptr, code, data); }
    void Send(const KXPtr<CPacket>& packet);
    void Send(const Packets& packets, int first, int last);
    // What was asked of the stream, such as "Open URL", "Keys a,b,c", "Pause" or "Gone".
    std::vector<std::string> Calls() const;
    int Count(const std::string& call) const;

    void Note(const std::string& call);
    KXPtr<CPacket> Head() const;
    IKXSignal signal;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    KXPtr<CPacket> m_head;
};

// A show that reads the numbers off the pictures, and draws only when told to.
class Show final : public IKXShow {
public:
    Numbers Shown() const;
    void ForgetShown();
    std::vector<KXWindowHandle> Windows() const;
    KXWindowHandle OverlayOf(KXWindowHandle window) const;
    void Draw(KXWindowHandle window, const KXShowDrawInfo& info);

    int AddView(KXWindowHandle window) override;
    int RemoveView(KXWindowHandle window) override;
    int Connect(KXWindowHandle window, void* user, KXSignalCallback callback) override;
    int Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback) override;
    int PutFrame(const CKXFrame* frame) override;
    int EnableView(KXWindowHandle window, bool enable) override;
    int SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay) override;
    bool IsEmpty() const override { return Windows().empty(); }
    bool HasEnabledView() const override;
    bool CanDraw(KXWindowHandle) const override { return drawable; }

    int ShowNV12(const KXPictureNV12&) override { return kOk; }
    int Refresh(KXWindowHandle) override { return kOk; }
    int SetZoomRect(KXWindowHandle, const KXRect*) override { return kOk; }
    int EnableSmartDraw(KXWindowHandle, bool) override { return kOk; }
    int SetDisplayMode(KXWindowHandle, int, float) override { return kOk; }
    int SetDirectOverlay(KXWindowHandle) override { return kOk; }

    std::atomic<bool> drawable = true;

private:
    struct View {
        IKXSignal signal;
        std::atomic<bool> enabled = true;
        KXWindowHandle overlay = nullptr;
    };

    std::shared_ptr<View> Find(KXWindowHandle window) const;

    mutable std::mutex m_mutex;
    std::map<KXWindowHandle, std::shared_ptr<View>> m_views;
    Numbers m_shown;
};

// The engine with the real codecs and local files. "cam" and "rtsp" URLs get a Camera, whose Open gives kConnectFailed
// for the host "refused", and whose end takes a moment for the host "slow".
class Stage {
public:
    Stage();
    ~Stage();

    // In the order in which the engine made them.
    Camera& GetCamera(size_t index) const;
    size_t CameraCount() const;
    Show& GetShow(size_t index) const;
    size_t ShowCount() const;
    // The most streams that were open at one time, of all URLs.
    int MostOpenStreams() const;
    // The payloads that reached the loudspeaker.
    std::string Heard() const;

    struct Props;

private:
    const std::unique_ptr<Props> m_props;
    Engine m_engine;
};

// Subscribes to a signal, and keeps its events with the values of those that have a state.
class EventLog {
public:
    template <class Emitter>
    void Listen(Emitter& emitter)
    {
        emitter.Connect(this, KXCallback<&EventLog::OnEvent>);
    }
    template <class Emitter>
    void Leave(Emitter& emitter)
    {
        emitter.Disconnect(this, KXCallback<&EventLog::OnEvent>);
    }
    Numbers Values(KXEvent code) const;
    size_t Count(KXEvent code) const { return Values(code).size(); }

private:
    void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);

    mutable std::mutex m_mutex;
    std::map<KXEvent, Numbers> m_values;
};

} // namespace test
