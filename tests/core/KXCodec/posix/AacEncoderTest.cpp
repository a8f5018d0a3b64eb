// Only the native FFmpeg has an AAC encoder.
#include "KXCodec/AudioCodec.h"
#include "support/Packets.h"

#include <gtest/gtest.h>

TEST(AacEncoder, GathersShortPacketsIntoFramesThatDecodeToTheTone)
{
    IAudioCodecFFMPEG encoder;
    ASSERT_EQ(encoder.Open(true, {kCodecPcm, 8000, 1}), kOk);
    IAudioCodecFFMPEG decoder;
    ASSERT_EQ(decoder.Open(false, {kCodecAac, 8000, 1}), kOk);

    test::Packets decoded;
    for (const KXPtr<CPacket>& packet : test::TonePackets(kCodecPcm)) {
        if (KXPtr<CPacket> aac; encoder.Encode(*packet, aac) == kOk)
            ASSERT_EQ(decoder.Decode(*aac, decoded.emplace_back()), kOk);
    }
    // Seven whole frames went in, and the encoder looks ahead.
    EXPECT_GE(decoded.size(), 5u);
    EXPECT_NEAR(test::Pitch(test::Payloads(decoded)), 1000, 10);
}
