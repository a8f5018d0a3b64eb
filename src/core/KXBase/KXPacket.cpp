#include "kxbase/KXPacket.h"

#include "kxbase/ByteWriter.h"
#include "kxbase/KXLog.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

constexpr uint32_t kAlignment = 1024;
constexpr size_t kLargestSize = UINT32_MAX - 2 * kAlignment;

enum Offset : size_t {
    kAtStartCode = 0,
    kAtKind = 3,
    kAtLength = 4,
    kAtTime = 8,
    kAtTimeBits = 12,
    kAtCodec = 14,
    kAtRate = 15,
    kAtWidth = 16,
    kAtHeight = 18,
};

constexpr uint32_t kStartCode = 0x000001;
constexpr int kKindBase = 0xE0;

// Of the word at kAtTimeBits.
constexpr uint16_t kMillisecondsMask = 0x03FF;
constexpr int kQuartersShift = 13;
constexpr uint16_t kWholeRateFlag = 0x8000;

std::span<uint8_t> HeaderOf(const CPacket& packet)
{
    return {packet.GetData(), packet.GetData() ? kFrameHeaderSize : 0};
}

// Without a buffer the reader gives zeros and the writer writes nothing.
ByteReader Read(const CPacket& packet, Offset offset)
{
    return ByteReader(HeaderOf(packet)).Seek(offset);
}

ByteWriter Write(CPacket& packet, Offset offset)
{
    ByteWriter writer(HeaderOf(packet));
    writer.Seek(offset);
    return writer;
}

void OrTimeBits(CPacket& packet, int bits)
{
    Write(packet, kAtTimeBits).U16(uint16_t(Read(packet, kAtTimeBits).U16() | bits));
}

bool IsDeviceCodec(int codec)
{
    return codec >= kCodecH264First && codec <= kCodecH265Last;
}

bool IsSmartKind(int kind)
{
    return kind == kFrameSmart || kind == kFrameSmartEx;
}

} // namespace

KXPtr<CPacket> CPacket::Alloc(size_t size)
{
    if (size > kLargestSize)
        return nullptr;
    auto packet = KXPtr<CPacket>::Adopt(new (std::nothrow) CPacket);
    if (!packet || size == 0)
        return packet;
    packet->m_capacity = uint32_t((size + kAlignment - 1) / kAlignment * kAlignment);
    packet->m_block.reset(static_cast<uint8_t*>(operator new[](packet->m_capacity + kAlignment, std::nothrow)));
    uint8_t* block = packet->m_block.get();
    if (!block)
        return nullptr;
    packet->m_data = block + (kAlignment - reinterpret_cast<uintptr_t>(block) % kAlignment);
    packet->ClearHeader();
    return packet;
}

KXPtr<CPacket> CPacket::Create(int kind, int codec, ByteSpan payload)
{
    KXPtr<CPacket> packet = Alloc(kFrameHeaderSize + payload.size());
    if (!packet)
        return nullptr;
    packet->InitHeader(kind);
    packet->SetMediaType(codec);
    packet->SetPayloadLength(uint32_t(payload.size()));
    std::copy(payload.begin(), payload.end(), packet->GetPayload());
    return packet;
}

KXPtr<CPacket> CPacket::FromFrame(ByteSpan frame)
{
    const uint64_t size = uint64_t(kFrameHeaderSize) + ByteReader(frame).Seek(kAtLength).U32();
    KXPtr<CPacket> packet = size <= frame.size() ? Alloc(size_t(size)) : nullptr;
    if (packet)
        std::copy_n(frame.begin(), size, packet->m_data);
    return packet;
}

int CPacket::Release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

ByteSpan CPacket::Frame() const
{
    return m_data ? ByteSpan(m_data, kFrameHeaderSize + Payload().size()) : ByteSpan();
}

ByteSpan CPacket::Payload() const
{
    return m_data ? ByteSpan(GetPayload(), std::min(GetPayloadLength(), m_capacity - kFrameHeaderSize)) : ByteSpan();
}

void CPacket::ClearHeader()
{
    Write(*this, kAtStartCode).Zeros(kFrameHeaderSize);
}

void CPacket::InitHeader(int kind)
{
    Write(*this, kAtStartCode).U24BE(kStartCode).U8(uint8_t(kKindBase + kind));
}

int CPacket::GetKind() const
{
    return m_data ? uint8_t(m_data[kAtKind] - kKindBase) : int(kFrameNone);
}

int CPacket::GetMediaType() const
{
    return m_data ? m_data[kAtCodec] : 0;
}

void CPacket::SetMediaType(int codec)
{
    Write(*this, kAtCodec).U8(uint8_t(codec));
}

uint32_t CPacket::GetPayloadLength() const
{
    return Read(*this, kAtLength).U32();
}

void CPacket::SetPayloadLength(uint32_t length)
{
    Write(*this, kAtLength).U32(length);
}

uint32_t CPacket::GetFrameSize() const
{
    return m_data ? GetPayloadLength() + kFrameHeaderSize : 0;
}

int CPacket::GetWidth() const
{
    return Read(*this, kAtWidth).U16();
}

void CPacket::SetWidth(int width)
{
    Write(*this, kAtWidth).U16(uint16_t(width));
}

int CPacket::GetHeight() const
{
    return Read(*this, kAtHeight).U16();
}

void CPacket::SetHeight(int height)
{
    Write(*this, kAtHeight).U16(uint16_t(height));
}

void CPacket::StampNow()
{
    SetTime(CKXTime());
}

void CPacket::SetTimePacked(uint32_t packed, int milliseconds)
{
    Write(*this, kAtTime).U32(packed);
    OrTimeBits(*this, milliseconds & kMillisecondsMask);
}

void CPacket::SetTime(const CKXTime& time)
{
    SetTimePacked(time.GetPacked(), time.GetMilliseconds());
}

void CPacket::ReplaceTime(const CKXTime& time)
{
    Write(*this, kAtTimeBits).U16(Read(*this, kAtTimeBits).U16() & ~kMillisecondsMask);
    SetTime(time);
}

void CPacket::SetFrameRate(float rate)
{
    constexpr float kHighestRate = 255;
    constexpr float kHighestQuarterRate = 63;
    if (rate > kHighestRate) {
        OrTimeBits(*this, kWholeRateFlag);
        return;
    }
    const int quarters = rate > 0 ? int(rate * 4) : 0;
    const bool isWhole = rate > kHighestQuarterRate;
    if (isWhole)
        OrTimeBits(*this, kWholeRateFlag | quarters % 4 << kQuartersShift);
    Write(*this, kAtRate).U8(uint8_t(isWhole ? quarters / 4 : quarters));
}

CKXTime CPacket::GetTime() const
{
    return CKXTime::FromPacked(GetTimePacked(), Read(*this, kAtTimeBits).U16());
}

uint32_t CPacket::GetTimePacked() const
{
    return Read(*this, kAtTime).U32();
}

uint64_t CPacket::GetTimeMs() const
{
    return m_data ? uint64_t(GetTime().ToTimeT()) * 1000 + (Read(*this, kAtTimeBits).U16() & kMillisecondsMask) : 0;
}

float CPacket::GetFrameRate() const
{
    const int bits = Read(*this, kAtTimeBits).U16();
    const int rate = Read(*this, kAtRate).U8();
    return float(bits & kWholeRateFlag ? rate * 4 + (bits >> kQuartersShift & 3) : rate) / 4;
}

bool CPacket::IsKeyKind() const
{
    const int kind = GetKind();
    return kind == kFrameKey || kind == kFramePicture || kind == kFrameDeviceKey;
}

bool CPacket::IsVideoFrame() const
{
    const int kind = GetKind();
    const bool isVideoKind = kind <= kFrameKey || (kind >= kFrameDevice9 && kind <= kFrameDeviceKey);
    return isVideoKind && (IsH264() || IsH265() || GetMediaType() == kCodecMjpeg);
}

bool CPacket::IsAudioFrame() const
{
    return !IsSmartKind(GetKind()) && KX_IsAudioCodec(GetMediaType());
}

bool CPacket::IsPictureType() const
{
    return GetMediaType() == kCodecJpeg || GetMediaType() == kCodecMjpeg;
}

bool CPacket::IsSmartFrame() const
{
    return GetMediaType() == kCodecSmart || IsSmartKind(GetKind());
}

bool CPacket::IsVideoFrameKind9() const
{
    return IsDeviceCodec(GetMediaType()) && GetKind() == kFrameDevice9;
}

bool CPacket::GetTypeBit2() const
{
    return IsDeviceCodec(GetMediaType()) && (GetMediaType() & 1 << 2) != 0;
}

void CPacket::Dump(const char* prefix) const
{
    if (!m_data)
        return;
    std::array<uint8_t, 16> b{};
    std::copy_n(Payload().begin(), std::min(Payload().size(), b.size()), b.begin());
    const CKXTime time = GetTime();
    const std::string lead = prefix ? std::string(prefix) + " ==> " : "";
    KX_Log("%sFrame(%04d-%02d-%02d %02d:%02d:%02d.%03u), codec = %d, type = %d, fps = %.3f, len = %d, size = 0x%08x, "
           "(%02x %02x %02x %02x-%02x %02x %02x %02x) -----(%02x %02x %02x %02x %02x %02x %02x %02x)\n",
           lead.c_str(), time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
           time.GetSecond(), unsigned(time.GetMilliseconds()), GetMediaType(), GetKind(), GetFrameRate(),
           int(GetPayloadLength()), m_capacity, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
           b[11], b[12], b[13], b[14], b[15]);
}
