// The started library and a simulated device.
#pragma once

#include "../Wire.h"

#include "devicelib/DeviceSdk.h"
#include "devicelib/device/Device.h"
#include "simdevice/Device.h"
#include "support/Packets.h"
#include "support/Wait.h"

#include <future>

namespace GX_LIB {

using test::Stays;
using test::WaitFor;

inline constexpr int kClipFrames = 30;

inline std::shared_ptr<sim::Clip> SimClip(int codec, int width = 160, int height = 120)
{
    return sim::LoadClip(test::TestClip(codec, width, height, kClipFrames), width, height);
}

// What a data callback was given.
class Frames {
public:
    static void Add(SdkHandle, int, const uint8_t* data, int length, void* user)
    {
        auto& self = *static_cast<Frames*>(user);
        std::lock_guard lock(self.m_lock);
        self.m_frames.emplace_back(data, data + length);
    }

    std::vector<Bytes> All() const
    {
        std::lock_guard lock(m_lock);
        return m_frames;
    }

    size_t Count() const
    {
        std::lock_guard lock(m_lock);
        return m_frames.size();
    }

private:
    mutable std::mutex m_lock;
    std::vector<Bytes> m_frames;
};

inline Bytes Payload(const Bytes& frame)
{
    return Copy(FieldView(frame).Slice(kFrameHeaderSize));
}

// Runs the clock fast until a call that waits for its time-out has returned.
inline bool Hurried(const std::function<bool()>& call)
{
    auto result = std::async(std::launch::async, call);
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        os::AdvanceClock(500);
    return result.get();
}

class SdkFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SDK_Init([](SdkHandle, const char*, int, void* count) { ++*static_cast<std::atomic<int>*>(count); },
                             &m_disconnects));
        const SdkNetParams params{.loginWaitMs = 30'000, .connectTimeoutMs = 30'000, .configWaitMs = 30'000};
        SDK_SetNetParams(&params);
    }

    void TearDown() override { SDK_Cleanup(); }

    SdkHandle TryLogin(const char* password = "secret", int type = kLoginTcp, intptr_t argument = 0,
                       const char* host = "127.0.0.1")
    {
        return SDK_LoginEx(host, m_sim->Port(), "admin", password, type, argument, &m_info, &m_loginError, nullptr,
                           nullptr);
    }

    void Login(sim::Options options)
    {
        m_sim.emplace(std::move(options));
        m_handle = TryLogin();
        if (!m_handle)
            throw std::runtime_error("login error " + std::to_string(m_loginError));
    }

    CDvrDevice& Device() const { return *static_cast<CDvrDevice*>(m_handle); }

    // The device holds its media back until the callback is set, so that the first frame is not missed.
    SdkHandle Play(int channel, int playType, Frames& frames, int linkType = kLinkTcp)
    {
        m_sim->HoldMedia(true);
        const SdkHandle play = SDK_RealPlayByType(m_handle, channel, playType, linkType);
        EXPECT_TRUE(SDK_SetRealDataCallBack(play, &Frames::Add, &frames));
        m_sim->HoldMedia(false);
        return play;
    }

    void Ignore(uint8_t command)
    {
        m_sim->Intercept([command](const sim::Request& request) {
            return request.Command() == command ? std::optional(Bytes()) : std::nullopt;
        });
    }

    void ExpectNoViolations() const { EXPECT_THAT(m_sim->Violations(), testing::IsEmpty()); }

    // Lets the library's time run fast, but not so fast that a slow answer looks like none.
    bool HurryUntil(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            os::Sleep(50);
            os::AdvanceClock(Device().IsOnline() ? 500 : 1500);
            return condition();
        });
    }

    void ReconnectAutomatically()
    {
        SDK_SetReconnectCallback(
            [](SdkHandle, const char*, int, void* count) { ++*static_cast<std::atomic<int>*>(count); }, &m_reconnects);
    }

    std::optional<sim::Device> m_sim;
    SdkHandle m_handle = nullptr;
    SdkDeviceInfo m_info{};
    int m_loginError = -1;
    std::atomic<int> m_disconnects = 0;
    std::atomic<int> m_reconnects = 0;
    Frames m_frames, m_otherFrames;
};

} // namespace GX_LIB
