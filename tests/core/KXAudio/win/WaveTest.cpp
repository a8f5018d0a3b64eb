// Real wave devices, on the rig's sound server.
#include "KXAudio/AudioModule.h"
#include "KXMedia/KXAudio.h"
#include "kxbase/KXMutex.h"
#include "support/Packets.h"
#include "support/RigSound.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

TEST(WaveDevices, AToneLeavesThroughTheLoudspeaker)
{
    const test::Packets tone = test::TonePackets(kCodecG711A);
    const test::Process recorder = test::RecordLoudspeaker();
    const auto playback = KXCast<IKXAudioPlay>(KXAudio_CreateInterface(IKXAudioPlay::kName));
    int user = 0;
    // Once before, to show that the device can be closed and opened again.
    playback->Attach(&user);
    playback->Detach(&user);
    playback->Attach(&user);

    const uint64_t start = KX_GetTickMs();
    size_t sent = 0;
    EXPECT_TRUE(test::WaitFor([&] {
        while (sent * 40 < KX_GetTickMs() - start + 300)
            EXPECT_EQ(playback->PlayPacket(&user, tone[sent++ % tone.size()].Get()), kOk);
        return test::HoldsTone(recorder.Output());
    }));
    EXPECT_EQ(playback->SetVolume(80), kOk);
}

TEST(WaveDevices, AToneEntersThroughTheMicrophone)
{
    struct Listener {
        void OnEvent(void*, KXEvent, void* data, intptr_t)
        {
            const auto& packet = *static_cast<const CPacket*>(data);
            CKXGuard guard(lock);
            if (packet.GetMediaType() == kCodecPcm)
                heard += AsText(packet.Payload());
        }

        CKXMutex lock;
        std::string heard;
    } listener;

    const test::Process speaker = test::SpeakIntoMicrophone();
    const auto capture = KXCast<IKXAudioCapture>(KXAudio_CreateInterface(IKXAudioCapture::kName));
    capture->SetCodec(kCodecPcm);
    capture->Connect(&listener, KXCallback<&Listener::OnEvent>);
    EXPECT_TRUE(test::WaitFor([&] {
        CKXGuard guard(listener.lock);
        return test::HoldsTone(listener.heard);
    }));
}

} // namespace
