/*
 * Makes audio packets and reads their channel count, which is kept at byte 15 of the frame and
 * reached through one shared offset.
 */
#include "KXMedia/KXAudio.h"

constexpr size_t kChannelsOffset = 15;

int KX_GetAudioChannelByte(const CPacket& packet)
{
    return ByteReader(packet.Frame()).Skip(kChannelsOffset).U8();
}

KXPtr<CPacket> KX_CreateAudioPacket(int codec, ByteSpan payload, int sampleRate, int channels)
{
    KXPtr<CPacket> packet = CPacket::Create(kFrameAudio, codec, payload);
    if (packet) {
        packet->SetSampleRate(sampleRate);
        packet->GetData()[kChannelsOffset] = uint8_t(channels);
    }
    return packet;
}
