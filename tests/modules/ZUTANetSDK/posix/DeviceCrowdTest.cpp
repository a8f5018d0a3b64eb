#include "ZUTANetSDK/DVRDeviceManager.h"
#include "simdevice/Device.h"
#include "support/Crowd.h"
#include "support/Wait.h"

#include <gmock/gmock.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

// The smart stream's type, whose session is not the one that the device repeats.
constexpr int kSmartType = 4;
constexpr int kMainType = 0;
constexpr uint8_t kMotionAlarm = 2;
constexpr auto kAlarmInterval = 2ms;

// A user's hold on a channel of a device, as a smart stream keeps it: the device, and the stream that keeps the
// session of its type logged in. Its subscribers hear one of the three.
struct HeldChannel final : IKXRef {
    IKXSignal& Signal() { return *told; }

    std::shared_ptr<IDVRDevice> device;
    std::shared_ptr<IDVRStreamLive> stream;
    IKXSignal* told = nullptr;
};

enum class Told { Session, Device, Stream };

struct CrowdCase {
    Told told;
    int streamType;
    bool isSmart;
};

// Each round has a recorder of its own, so that its device, sessions and stream are new and log in afresh.
class DvrCrowd : public testing::TestWithParam<CrowdCase> {
protected:
    static sim::Options Analytics()
    {
        sim::Options options;
        options.channels.assign(2, {.smart = {{.payload = sim::ToBytes("result")}}});
        options.smartIntervalMs = 10;
        return options;
    }

    KXPtr<HeldChannel> Open(int round)
    {
        m_recorder = std::make_unique<sim::Device>(Analytics());
        auto held = KXMake<HeldChannel>();
        EXPECT_EQ(m_manager.GetDevice(held->device, CKXUrl(m_recorder->Url())), kOk) << round;
        EXPECT_EQ(held->device->OpenStream(held->stream, 1, GetParam().streamType, GetParam().isSmart), kOk) << round;
        switch (GetParam().told) {
        case Told::Session: held->told = &held->stream->Session()->Signal(); break;
        case Told::Device: held->told = &held->device->Signal(); break;
        case Told::Stream: held->told = &held->stream->Signal(); break;
        }
        return held;
    }

    // A session hears the recorder's alarms once it has logged in, besides its own changes of state.
    void Alarm(const std::atomic<bool>& hasActed) const
    {
        const sim::Bytes body = {5, 0, 0, 0};
        while (!hasActed) {
            m_recorder->SendAlarm(kMotionAlarm, body);
            std::this_thread::sleep_for(kAlarmInterval);
        }
    }

    // What the round let go of ends: its sessions and its stream close their links.
    void Ended(int round) const
    {
        EXPECT_TRUE(test::WaitFor([&] { return m_recorder->OpenConnections() == 0; })) << "round " << round;
        EXPECT_THAT(m_recorder->Violations(), testing::IsEmpty()) << "round " << round;
    }

    IDVRDeviceManager m_manager;
    std::unique_ptr<sim::Device> m_recorder;
};

// A session, the device that repeats its main session and a stream all tell on the device's worker with no lock
// held, and the worker's pass holds what it steps: a subscriber may leave, subscribe another or let go of its channel
// there while others come and go.
TEST_P(DvrCrowd, ACallbackMayLeaveJoinOrReleaseItWhileOthersComeAndGo)
{
    test::Crowd<HeldChannel>{.rounds = 30,
                             .make = [&](int round) { return Open(round); },
                             .drive = [&](HeldChannel*, const std::atomic<bool>& hasActed) { Alarm(hasActed); },
                             .check = [&](int round) { Ended(round); }}
        .Run();
}

constexpr CrowdCase kCases[] = {
    {Told::Session, kSmartType, true}, {Told::Device, kMainType, false}, {Told::Stream, kSmartType, true}};

std::string NameOf(const testing::TestParamInfo<CrowdCase>& info)
{
    constexpr const char* kNames[] = {"Session", "Device", "Stream"};
    return kNames[int(info.param.told)];
}

INSTANTIATE_TEST_SUITE_P(Senders, DvrCrowd, testing::ValuesIn(kCases), NameOf);

} // namespace
