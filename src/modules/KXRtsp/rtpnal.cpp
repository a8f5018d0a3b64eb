#include "KXRtsp/rtpnal.h"

#include "kxbase/KXBase64.h"
#include "kxbase/KXText.h"

#include <algorithm>

int CRTPMediaNal::SetFmtp(std::string_view parameters)
{
    while (!parameters.empty()) {
        std::string_view sets = KX_TrimLeft(KX_TakeUntil(parameters, ';'));
        const std::string_view name = KX_TakeUntil(sets, '=');
        const auto is = [&](std::string_view wanted) { return KX_EqualNoCase(name, wanted); };
        if (!is("sprop-parameter-sets") &&
            !(m_head->IsH265() && (is("sprop-vps") || is("sprop-sps") || is("sprop-pps"))))
            continue;
        for (std::vector<uint8_t> unit; !sets.empty(); m_head->SetParamSet(unit))
            KX_Base64Decode(unit, KX_TakeUntil(sets, ','));
    }
    return kOk;
}

int CRTPMediaNal::FillMediaDesc(CKXMediaDesc& desc) const
{
    desc.video.reset(static_cast<CKXVideoHead*>(m_head->Clone().release()));
    return kOk;
}

void CRTPMediaNal::Reset(bool lost)
{
    CRTPMediaVideo::Reset(lost);
    m_frameType = m_markedKind = kFrameNone;
    m_setsInFrame = 0;
    m_isUnitOpen = false;
    m_isFrameDamaged = false;
}

// A fragmented unit ends at the gap: what came of it stays, and its further fragments cannot be read.
bool CRTPMediaNal::OnGapInFrame()
{
    m_isFrameDamaged = true;
    m_isUnitOpen = false;
    return true;
}

int CRTPMediaNal::OnPayload(const CRTPParser& packet)
{
    const int result = OnNalPayload(packet.payload);
    if (packet.hasExtension && (m_marks.vi != 0 || m_marks.pb != 0)) {
        if (packet.extensionProfile == m_marks.vi)
            m_markedKind = kFrameDevice9;
        else if (packet.extensionProfile == m_marks.pb)
            m_markedKind = kFrameDevice10;
    }
    return result;
}

int CRTPMediaNal::OnUnit(ByteSpan unit)
{
    return unit.size() > HeaderSize() ? OnRecvRTPNal(unit.first(HeaderSize()), unit.subspan(HeaderSize()))
                                      : kBadArgument;
}

int CRTPMediaNal::OnAggregate(ByteReader in)
{
    constexpr size_t kLargestTrailer = 4;
    while (in.Remaining() > kLargestTrailer) {
        const ByteSpan unit = in.Bytes(in.U16BE());
        if (unit.size() < HeaderSize())
            return kBadData;
        if (const int result = OnUnit(unit); result != kOk && m_head->IsH265())
            return result;
    }
    return kOk;
}

int CRTPMediaNal::OnFragment(bool isFirst, bool isLast, ByteSpan header, ByteSpan data)
{
    // A start while a unit is open, or a continuation while none is: either way some of a unit is missing. The unit
    // that lost its end keeps what came; the rest of one that lost its start cannot be read.
    if (isFirst == m_isUnitOpen) {
        m_isFrameDamaged = true;
        if (!isFirst)
            return kBadData;
    }
    const int result = data.empty() && isFirst ? kBadArgument
                       : isFirst               ? OnRecvRTPNal(header, data)
                       : Collect(data)         ? kOk
                                               : kFull;
    m_isUnitOpen = result == kOk && !isLast;
    return result;
}

int CRTPMediaNal::StoreParameterSet(ByteSpan header, ByteSpan data, uint32_t flag)
{
    std::vector<uint8_t> unit(header.size() + data.size());
    std::copy(data.begin(), data.end(), std::copy(header.begin(), header.end(), unit.begin()));
    if (const int result = m_head->SetParamSet(unit); result != kOk)
        return result;
    m_setsInFrame |= flag;
    return CollectUnit(header, data);
}

void CRTPMediaNal::OnDelimiter()
{
    if (m_frameType == kFrameNone)
        Reset(false);
}

int CRTPMediaNal::CollectUnit(ByteSpan header, ByteSpan data)
{
    constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
    return Collect(kStartCode) && Collect(header) && Collect(data) ? kOk : kFull;
}

// A frame that lost packets still goes to the decoder, which conceals what is missing, and the frames after it refer
// to it. Without a slice there is nothing to decode, and without parameter sets nothing can be.
int CRTPMediaNal::PackFrame()
{
    const bool isKey = m_frameType == kFrameKey;
    int result = kOk;
    if (m_isUnitOpen) {
        LogIncompleteFrame();
        m_isFrameDamaged = true;
    }
    if (m_frameType != kFrameNone && !m_head->IsComplete()) {
        LogIncompleteFrame();
        result = kWrongState;
    } else if (m_frameType != kFrameNone) {
        if (const KXPtr<CPacket> frame = BuildFrame(isKey)) {
            Deliver(frame);
            return kOk;
        }
        result = kOutOfMemory;
    }
    Reset(true);
    return result;
}

KXPtr<CPacket> CRTPMediaNal::BuildFrame(bool isKey)
{
    // A set that refers to another must come after it, so a frame that lacks one gets all of them.
    const bool lacksSets = isKey && m_head->GetLength(m_setsInFrame) > 0;
    const size_t setsLength = lacksSets ? size_t(m_head->GetLength()) : 0;
    KXPtr<CPacket> frame = CPacket::Alloc(kFrameHeaderSize + setsLength + m_frame.size());
    if (!frame)
        return nullptr;
    if (lacksSets)
        m_head->CopyParamSets(frame->GetPayload());
    std::copy(m_frame.begin(), m_frame.end(), frame->GetPayload() + setsLength);

    const bool hasOwnCodec = m_marks.codec >= kCodecH264First &&
                             (m_head->IsH264() ? KX_IsH264Codec(m_marks.codec) : KX_IsH265Codec(m_marks.codec));
    frame->InitHeader(m_markedKind != kFrameNone ? m_markedKind : m_frameType);
    frame->SetPayloadLength(uint32_t(setsLength + m_frame.size()));
    frame->SetMediaType(hasOwnCodec ? m_marks.codec : m_head->Kind());
    frame->SetFrameRate(UpdateFrameRate(isKey));
    frame->SetWidth(m_head->Width());
    frame->SetHeight(m_head->Height());
    frame->SetTime(NextFrameTime(isKey));
    frame->SetDamaged(m_isFrameDamaged);
    return frame;
}
