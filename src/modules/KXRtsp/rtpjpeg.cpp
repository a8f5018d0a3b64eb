#include "KXRtsp/rtpjpeg.h"

namespace {

constexpr int kFirstTypeWithRestarts = 64;
constexpr int kFirstQualityWithTables = 128;
constexpr uint8_t kEndOfImage[] = {0xFF, 0xD9};

int ReadSide(ByteReader& in)
{
    const int blocks = in.U8();
    return (blocks == 0 ? 256 : blocks) * 8;
}

std::vector<uint8_t> ReadQuantization(ByteReader& in, int quality)
{
    // The header of sent tables begins with a zero.
    if (quality >= kFirstQualityWithTables && ByteReader(in).U8() == 0) {
        const ByteSpan tables = in.Bytes(in.Skip(2).U16BE());
        if (!tables.empty())
            return {tables.begin(), tables.end()};
    }
    return MakeQuantizationTables(quality);
}

} // namespace

int CRTPMJPEG::OnPayload(const CRTPParser& packet)
{
    ByteReader in(packet.payload);
    const uint32_t offset = in.Skip(1).U24BE();
    const int type = in.U8();
    const int quality = in.U8();
    JpegFormat format{.width = ReadSide(in), .height = ReadSide(in), .halvesChromaRows = type % 2 == 1};
    if (type >= kFirstTypeWithRestarts)
        format.restartInterval = in.Sub(4).U16BE();
    if (offset == 0)
        format.quantization = ReadQuantization(in, quality);
    if (!in.Ok() || (offset != 0 && m_frame.empty())) {
        Reset(true);
        return kFailed;
    }

    if (offset == 0) {
        m_format = std::move(format);
        m_frame = MakeJpegHeaders(m_format);
    }
    m_hasLastFragment = packet.marker;
    return Collect(in.Rest()) ? kOk : kFull;
}

int CRTPMJPEG::PackFrame()
{
    if (m_followsGap && !m_hasLastFragment)
        return kBadData;
    if (!AsText(m_frame).ends_with(AsText(kEndOfImage)) && !Collect(kEndOfImage))
        return kFull;
    const KXPtr<CPacket> frame = CPacket::Create(kFramePicture, kCodecJpeg, m_frame);
    if (!frame)
        return kOutOfMemory;
    frame->SetFrameRate(UpdateFrameRate(false));
    frame->StampNow();
    frame->SetWidth(m_format.width);
    frame->SetHeight(m_format.height);
    Deliver(frame);
    return kOk;
}
