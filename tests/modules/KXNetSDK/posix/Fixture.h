// The engine with the zuta module, a simulated device, and streams whose events are kept.
#pragma once

#include "KXMedia/KXMsg.h"
#include "KXNetSDK/NetSDKModule.h"
#include "kxbase/KXStream.h"
#include "simdevice/Device.h"
#include "support/Clip.h"
#include "support/Engine.h"
#include "support/Folders.h"
#include "support/Packets.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace test {

// What an opener may take beside a silent device: a call that waited for it would wait until the library gives up,
// which takes seconds of real time as these tests leave the clock alone meanwhile; a busy machine stretches a
// moment's work to less than this.
inline constexpr std::chrono::milliseconds kAtOnce{1000};

enum DeviceCommand : uint8_t {
    kLoginCommand = 0x0A,
    kMediaCommand = 0x11,
    kSearchCommand = 0xA5,
    kProbeCommand = 0xA9,
    kPlayBackCommand = 0xC2,
    kSpeedCommand = 0xCA,
    kPauseCommand = 0xCC,
    kBindCommand = 0xF1,
};

// A stream of the module, not yet opened, and all that it emits.
class Tap {
public:
    explicit Tap(const std::string& url, const char* name = "IKXStream")
        : Tap(url, KXCore_Create<IKXStream>(name, url.c_str()))
    {
    }
    Tap(const std::string& url, KXPtr<IKXStream> stream) : m_url(url), m_stream(std::move(stream))
    {
        m_stream->Connect(this, KXCallback<&Tap::OnEvent>);
    }
    ~Tap() { m_stream.Reset(); }

    IKXStream* operator->() const { return m_stream.Get(); }
    int Open() { return m_stream->Open(m_url); }

    Packets Frames() const
    {
        const std::lock_guard lock(m_lock);
        return m_frames;
    }

    // All but frames and progress, as "4101:-29 2111".
    std::string Events() const
    {
        const std::lock_guard lock(m_lock);
        return m_events;
    }

    std::pair<intptr_t, intptr_t> Progress() const
    {
        const std::lock_guard lock(m_lock);
        return m_progress;
    }

    [[nodiscard]] bool GetsFrames(size_t more = 3) const
    {
        const size_t wanted = Frames().size() + more;
        return WaitFor([&] { return Frames().size() >= wanted; });
    }

    [[nodiscard]] ::testing::AssertionResult Hears(const std::string& last) const
    {
        if (WaitFor([&] { return Events().ends_with(last); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "heard only " << Events();
    }

    // The library takes half a minute to notice a cut link, connect again and log in.
    [[nodiscard]] bool HearsTheDeviceReturn() const
    {
        return WaitFor([this] {
            os::Sleep(50);
            os::AdvanceClock(700);
            return Events().ends_with("4103");
        });
    }

    void Forget()
    {
        const std::lock_guard lock(m_lock);
        m_frames.clear();
        m_events.clear();
    }

private:
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        const std::lock_guard lock(m_lock);
        const auto* message = static_cast<const CKXMsg*>(data);
        if (code == KXEvent::PacketReceived) {
            m_frames.push_back(KXRetain(static_cast<CPacket*>(data)));
        } else if (code == KXEvent::Progress) {
            m_progress = {message->first, message->second};
        } else {
            m_events += (m_events.empty() ? "" : " ") + std::to_string(int(code));
            if (code != KXEvent::EndOfFile && code != KXEvent::ExtendedReply && message->GetValue() != 0)
                m_events += ":" + std::to_string(message->GetValue());
        }
    }

    const CKXUrl m_url;
    mutable std::mutex m_lock;
    Packets m_frames;
    std::string m_events;
    std::pair<intptr_t, intptr_t> m_progress;
    KXPtr<IKXStream> m_stream;
};

class ZutaFixture : public ::testing::Test {
protected:
    static constexpr int kClipFrames = 75;
    // Where the recordings that a test adds begin.
    static constexpr sim::DateTime kStart{2024, 3, 5, 10, 0, 0};

    static CKXTime At(int second) { return CKXTime::FromPacked(kStart.Plus(second).Packed()); }

    void TearDown() override { EXPECT_EQ(m_device.Violations(), std::vector<std::string>()); }

    std::string LiveUrl(int idc = 1, int ids = 1) const
    {
        return m_device.Url("/mode=real&idc=" + std::to_string(idc) + "&ids=" + std::to_string(ids));
    }

    // Adds it to the device and gives its URL.
    std::string AddRecording(const sim::Recording& recording)
    {
        size_t index = 0;
        m_device.Change([&](sim::Options& options) {
            index = options.recordings.size();
            options.recordings.push_back(recording);
        });
        return m_device.Url((recording.clip ? "/mode=file&type=rec&filename=" : "/mode=file&type=pic&idx=7&filename=") +
                            m_device.Descriptor(index));
    }

    // The digests of the pictures that ffmpeg makes of these frames.
    std::vector<std::string> Decoded(const Packets& frames) const
    {
        const TempFolder folder;
        WriteText(folder.Path("received.h264"), Payloads(frames));
        return FrameMd5(folder.Path("received.h264"));
    }

    [[nodiscard]] bool AllLinksClose() const
    {
        return WaitFor([this] { return m_device.OpenConnections() == 0; });
    }

    const std::string m_clipPath = TestClip(kCodecH264, 160, 120, kClipFrames);
    const sim::ClipPtr m_clip = sim::LoadClip(m_clipPath, 160, 120);
    const sim::ClipPtr m_subClip = sim::LoadClip(TestClip(kCodecH264, 80, 64), 80, 64);
    sim::Device m_device{sim::Options().Serve(4, m_clip, m_subClip)};
    std::optional<Engine> m_engine{std::vector<KXModule>{{"KXNetSDK", KXNetSDK_GetModuleOps}}};
};

} // namespace test
