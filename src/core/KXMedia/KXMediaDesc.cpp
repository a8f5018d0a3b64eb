/*
 * Learns the codec, picture size and parameter sets of a stream from its packets.
 * CKXMediaDesc::Update is given the packets and replaces a head only when Match says that it no
 * longer fits. A new head fills itself in Init: audio from the packet's fields, video by cutting
 * the key frame into NAL units and offering each to SetParamSet. CopyParamSets hands the stored
 * sets back as one run of bytes.
 */
#include "KXMedia/KXMediaDesc.h"

#include "KXMedia/ParameterSets.h"

#include <algorithm>

namespace {

// The length is given because the text starts with zero bytes, at which a plain conversion would
// stop.
constexpr std::string_view kStartCode("\0\0\0\1", 4);
// In the order of the Set enum, whose values index both this array and m_sets.
constexpr std::array kSkipFlags = {CKXVideoHead::kSkipVps, CKXVideoHead::kSkipSps, CKXVideoHead::kSkipPps};

bool IsKeyVideoFrame(const CPacket* packet)
{
    return packet && packet->IsVideoFrame() && packet->IsKeyKind();
}

template <class Head>
std::unique_ptr<Head> Initialised(std::unique_ptr<Head> head, const CPacket* packet)
{
    // A head that could not read its packet is dropped here, so callers get either a filled head
    // or null.
    return head->Init(packet) == kOk ? std::move(head) : nullptr;
}

template <class Head>
std::unique_ptr<Head> CloneOf(const std::unique_ptr<Head>& head)
{
    return std::unique_ptr<Head>(head ? static_cast<Head*>(head->Clone().release()) : nullptr);
}

} // namespace

int CKXAudioHead::Init(const CPacket* packet)
{
    if (!packet || !packet->IsAudioFrame())
        return packet ? kNotSupported : kBadArgument;
    codec = packet->GetMediaType();
    channels = 1;
    sampleRate = packet->GetSampleRate();
    return kOk;
}

bool CKXAudioHead::Match(const CPacket* packet) const
{
    // Only the codec counts, so Update keeps the head when just the sample rate differs; Equals
    // compares that too.
    return packet && packet->IsAudioFrame() && packet->GetMediaType() == codec;
}

bool CKXAudioHead::Equals(const CKXMediaHead* other) const
{
    const auto* audio = dynamic_cast<const CKXAudioHead*>(other);
    return audio && audio->codec == codec && audio->sampleRate == sampleRate && audio->channels == channels;
}

int CKXVideoHead::Init(const CPacket* packet)
{
    if (!IsKeyVideoFrame(packet) || !(IsH264() ? packet->IsH264() : packet->IsH265()))
        return packet ? kNotSupported : kBadArgument;
    m_codec = packet->GetMediaType();
    for (std::string_view rest = AsText(packet->Payload()); rest.size() > kStartCode.size();) {
        // The search starts one byte behind the leading start code, so a unit has at least five
        // bytes and the loop always moves on. In 00 00 00 01 67 42 00 00 00 01 68 CE, the first
        // unit is the first six bytes.
        const std::string_view unit = rest.substr(0, rest.find(kStartCode, kStartCode.size() + 1));
        // Units that are no parameter sets, such as slices, come through here too and are refused,
        // so the result is not looked at. IsComplete tells whether all the needed sets were found.
        SetParamSet(AsBytes(unit.substr(kStartCode.size())));
        rest.remove_prefix(unit.size());
    }
    return kOk;
}

CKXVideoHead::Set CKXVideoHead::SetOf(uint8_t nalHeader) const
{
    constexpr int kH264Sps = 7;
    constexpr int kH264Pps = 8;
    constexpr int kH265Vps = 32;
    if (IsH264()) {
        const int type = nalHeader & 0x1F;
        return type == kH264Sps ? kSps : type == kH264Pps ? kPps : kSetCount;
    }
    // The type sits in bits 1 to 6: 0x42 gives 33, and 33 - 32 = 1 is kSps. Types below 32 turn
    // negative and are refused.
    const int set = (nalHeader >> 1 & 0x3F) - kH265Vps;
    return set >= kVps && set <= kPps ? Set(set) : kSetCount;
}

int CKXVideoHead::SetParamSet(ByteSpan unit)
{
    if (unit.size() <= NalHeaderSize())
        return kBadArgument;
    const Set set = SetOf(unit[0]);
    if (set == kSetCount)
        return kFailed;
    // Parsed before anything is stored, so the size and profile always belong to the SPS that is
    // kept.
    if (set == kSps) {
        const ByteSpan body = unit.subspan(NalHeaderSize());
        const auto info = IsH264() ? KX_ParseH264Sps(body) : KX_ParseH265Sps(body);
        if (!info)
            return kBadData;
        m_width = info->width;
        m_height = info->height;
        m_profile = info->profile;
    }
    m_sets[set].resize(kStartCode.size() + unit.size());
    std::copy(unit.begin(), unit.end(), std::copy(kStartCode.begin(), kStartCode.end(), m_sets[set].begin()));
    return kOk;
}

int CKXVideoHead::CopyParamSets(uint8_t* out, uint32_t flags) const
{
    if (!out)
        return kBadArgument;
    // The caller provides room for GetLength(flags) bytes. Sets that have not been seen are empty
    // and add nothing.
    for (size_t set = 0; set < kSetCount; ++set) {
        if (!(flags & kSkipFlags[set]))
            out = std::copy(m_sets[set].begin(), m_sets[set].end(), out);
    }
    return GetLength(flags);
}

int CKXVideoHead::GetLength(uint32_t flags) const
{
    size_t length = 0;
    for (size_t set = 0; set < kSetCount; ++set)
        length += flags & kSkipFlags[set] ? 0 : m_sets[set].size();
    return int(length);
}

bool CKXVideoHead::IsComplete() const
{
    // Only H.265 has a VPS, so an H.264 head is complete without one.
    return !m_sets[kSps].empty() && !m_sets[kPps].empty() && (IsH264() || !m_sets[kVps].empty());
}

// Against the kind, so that a key frame with one of the devices' own codec numbers always rebuilds the head.
bool CKXVideoHead::Match(const CPacket* packet) const
{
    return IsKeyVideoFrame(packet) && packet->GetMediaType() == m_kind && packet->GetWidth() == m_width &&
           packet->GetHeight() == m_height;
}

bool CKXVideoHead::Equals(const CKXMediaHead* other) const
{
    const auto* video = dynamic_cast<const CKXVideoHead*>(other);
    return video && (IsH264() ? video->IsH264() : video->m_codec == kCodecH265) && video->m_width == m_width &&
           video->m_height == m_height && video->m_profile == m_profile;
}

std::unique_ptr<CKXVideoHead> KX_CreateVideoHead(const CPacket* packet)
{
    // Every other packet, null included, goes to an H.264 head, whose Init refuses what does not
    // fit; the result is then null.
    if (packet && packet->IsH265())
        return Initialised(std::make_unique<CKXH265Head>(), packet);
    return Initialised(std::make_unique<CKXH264Head>(), packet);
}

std::unique_ptr<CKXAudioHead> KX_CreateAudioHead(const CPacket* packet)
{
    return Initialised(std::make_unique<CKXAudioHead>(), packet);
}

KXPtr<CKXMediaDesc> CKXMediaDesc::Create(int kind)
{
    auto desc = KXMake<CKXMediaDesc>();
    desc->kind = kind;
    return desc;
}

KXPtr<CKXMediaDesc> CKXMediaDesc::Clone() const
{
    // The heads are copied, not shared, so updating one descriptor leaves the other as it was.
    auto copy = Create(kind);
    copy->video = CloneOf(video);
    copy->audio = CloneOf(audio);
    copy->time = time;
    copy->counters = counters;
    return copy;
}

void CKXMediaDesc::Clear()
{
    *this = CKXMediaDesc();
}

int CKXMediaDesc::Update(const CPacket* packet)
{
    if (!packet)
        return kBadArgument;
    // A key frame of an unsupported codec leaves video null, so the old description does not
    // outlive a change of codec.
    if (IsKeyVideoFrame(packet) && !(video && video->Match(packet)))
        video = KX_CreateVideoHead(packet);
    else if (packet->IsAudioFrame() && !(audio && audio->Match(packet)))
        audio = KX_CreateAudioHead(packet);
    return kOk;
}

int CKXMediaDesc::SetAudioCodec(int codec)
{
    // Dropped first, so that a codec other than G.711 ends with no head. A new one keeps the
    // defaults of one channel at 8000 Hz.
    audio.reset();
    if (codec == kCodecG711A || codec == kCodecG711U) {
        audio = std::make_unique<CKXAudioHead>();
        audio->codec = codec;
    }
    return kOk;
}
