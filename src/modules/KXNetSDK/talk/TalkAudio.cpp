#include "KXNetSDK/talk/TalkAudio.h"

#include "KXMedia/KXAudio.h"
#include "kxbase/ByteWriter.h"

namespace {

constexpr uint32_t kHeadMarker = 0x000001F0;
// A codec that devices offer and that has no name here.
constexpr int kCodecSix = 6;

enum CodecCode : uint8_t {
    kCodeMuLaw = 10,
    kCodePcm = 12,
    kCodeSix = 13,
    kCodeALaw = 14,
    kCodeALawEx = 20,
    kCodeAac = 31
};
enum RateCode : uint8_t { kRate8000 = 2, kRate16000 = 4 };

uint8_t CodeOfCodec(int codec)
{
    switch (codec) {
    case kCodecG711A: return kCodeALaw;
    case kCodecG711U: return kCodeMuLaw;
    case kCodecSix: return kCodeSix;
    case kCodecAac: return kCodeAac;
    case kCodecPcm: return kCodePcm;
    default: return 0;
    }
}

int CodecOfCode(uint8_t code)
{
    return code == kCodeALaw || code == kCodeALawEx ? kCodecG711A : code == kCodeMuLaw ? kCodecG711U : kCodecNone;
}

uint8_t CodeOfRate(int hertz)
{
    return hertz == 8000 ? kRate8000 : hertz == 16000 ? kRate16000 : 0;
}

} // namespace

std::vector<uint8_t> WithAudioHead(const CPacket& packet, TalkPath path)
{
    const ByteSpan payload = packet.Payload();
    if (payload.size() > UINT16_MAX)
        return {};
    const uint8_t codec = CodeOfCodec(packet.GetMediaType());
    const uint8_t rate = CodeOfRate(packet.GetSampleRate());
    const bool knowsAll = path == TalkPath::Session;
    ByteWriter out;
    out.U32BE(kHeadMarker).U8(knowsAll || codec == kCodeALaw ? codec : 0).U8(knowsAll || rate == kRate8000 ? rate : 0);
    return out.U16(uint16_t(payload.size())).Bytes(payload).Take();
}

KXPtr<CPacket> ParseTalkAudio(ByteSpan block)
{
    ByteReader in(block);
    if (in.U32BE() != kHeadMarker)
        return CPacket::FromFrame(block);

    const int codec = CodecOfCode(in.U8());
    const int sampleRate = in.U8() == kRate8000 ? kAudioSampleRate : 0;
    const ByteSpan payload = in.Bytes(in.U16());
    KXPtr<CPacket> packet = in.Ok() ? KX_CreateAudioPacket(codec, payload, sampleRate) : nullptr;
    if (packet)
        packet->StampNow();
    return packet;
}
