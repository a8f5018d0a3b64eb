#include "KXRtsp/rtpaudio.h"

#include "KXMedia/KXAudio.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr int kAuHeaderBits = 16;
constexpr size_t kAdtsHeaderSize = 7;
constexpr size_t kLargestAdtsFrame = 0x1FFF;

int SampleRateOf(int frequencyIndex)
{
    constexpr std::array kRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
    return size_t(frequencyIndex) < kRates.size() ? kRates[size_t(frequencyIndex)] : UINT16_MAX;
}

} // namespace

int CRTPPCMA::PackFrame()
{
    const KXPtr<CPacket> frame = CPacket::Create(kFrameAudio, m_codec, m_frame);
    if (!frame)
        return kOutOfMemory;
    frame->SetSampleRate(kAudioSampleRate);
    frame->SetFrameRate(1);
    frame->SetTime(CKXTime::NowLocal());
    Deliver(frame);
    return kOk;
}

int CRTPAAC::SetFmtp(std::string_view parameters)
{
    while (!parameters.empty()) {
        std::string_view value = KX_TrimLeft(KX_TakeUntil(parameters, ';'));
        const std::string_view name = KX_TakeUntil(value, '=');
        if (KX_EqualNoCase(name, "sizelength")) {
            m_sizeLength = std::clamp(KX_LeadingNumber(value).value_or(0), 0, kAuHeaderBits);
        } else if (KX_EqualNoCase(name, "config")) {
            const int config = KX_LeadingNumber<uint16_t>(value.substr(0, 4), 16).value_or(0);
            m_objectType = config >> 11;
            m_frequencyIndex = config >> 7 & 0xF;
            m_channelConfiguration = config >> 3 & 0xF;
        }
    }
    return kOk;
}

int CRTPAAC::OnPayload(const CRTPParser& packet)
{
    ByteReader in(packet.payload);
    if (m_sizeLength != 0) {
        ByteReader headers = in.Sub(in.U16BE() / kAuHeaderBits * sizeof(uint16_t));
        if (in.AtEnd())
            return kBadData;
        // Every fragment of a split unit repeats the whole unit's header.
        const bool continuesUnit = m_frame.size() < m_announcedBytes;
        while (!continuesUnit && !headers.AtEnd()) {
            if (const size_t size = headers.U16BE() >> (kAuHeaderBits - m_sizeLength); size > 0) {
                m_unitSizes.push_back(size);
                m_announcedBytes += size;
            }
        }
    }
    return Collect(in.Rest()) ? kOk : kFull;
}

int CRTPAAC::PackFrame()
{
    ByteReader in(m_frame);
    if (m_sizeLength == 0)
        DeliverUnit(in.Rest());
    for (size_t size : m_unitSizes)
        DeliverUnit(in.Bytes(size));
    return in.Ok() ? kOk : kBadData;
}

void CRTPAAC::Reset(bool lost)
{
    CRTPMediaAudio::Reset(lost);
    m_unitSizes.clear();
    m_announcedBytes = 0;
}

void CRTPAAC::DeliverUnit(ByteSpan unit) const
{
    const size_t length = kAdtsHeaderSize + unit.size();
    if (unit.empty() || length > kLargestAdtsFrame)
        return;
    // MPEG-4 without a checksum, a variable bit rate, and one block.
    std::vector<uint8_t> adts = {
        0xFF,
        0xF1,
        uint8_t((m_objectType + 3) % 4 << 6 | m_frequencyIndex << 2 | (m_channelConfiguration >> 2 & 1)),
        uint8_t((m_channelConfiguration & 3) << 6 | length >> 11),
        uint8_t(length >> 3),
        uint8_t(length << 5 | 0x1F),
        0xFC};
    std::copy(unit.begin(), unit.end(), std::back_inserter(adts));
    if (const KXPtr<CPacket> frame = KX_CreateAudioPacket(kCodecAac, adts, SampleRateOf(m_frequencyIndex))) {
        frame->SetTime(CKXTime::NowLocal());
        Deliver(frame);
    }
}
