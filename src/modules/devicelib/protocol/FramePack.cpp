#include "devicelib/protocol/FramePack.h"

#include "kxbase/ByteWriter.h"

#include <algorithm>
#include <cstdio>

namespace GX_LIB {

namespace {

enum StartCode : uint8_t {
    kFirstSystemFrame = 0xE0,
    kLastSystemFrame = 0xEB,
    kAudio = 0xF0,
    kPredictedPicture = 0xFA,
    kPredicted = 0xFC,
    kKey = 0xFD,
    kKeyPicture = 0xFE,
};

constexpr std::array<uint8_t, 3> kPrefix = {0, 0, 1};
constexpr size_t kStartCodeSize = 4;
constexpr uint32_t kLongestPayload = 0xFFFFFF;

bool IsSystemFrame(uint8_t code)
{
    return code >= kFirstSystemFrame && code <= kLastSystemFrame;
}

bool IsKey(uint8_t code)
{
    return code == kKey || code == kKeyPicture;
}

bool IsDeviceFrame(uint8_t code)
{
    return IsKey(code) || code == kPredicted || code == kPredictedPicture || code == kAudio;
}

bool DecidesMode(uint8_t code)
{
    return (IsSystemFrame(code) || IsDeviceFrame(code)) && code != kPredictedPicture && code != 0xE2 && code != 0xE5 &&
           code != 0xE6;
}

size_t HeaderSize(uint8_t code)
{
    if (IsSystemFrame(code))
        return kFrameHeaderSize;
    return IsKey(code) ? 16 : 8;
}

uint32_t PayloadSize(const FieldView& header)
{
    const uint8_t code = header.U8(3);
    if (IsSystemFrame(code))
        return header.U32(4);
    return code == kAudio ? header.U16(6) : header.U32(IsKey(code) ? 12 : 4) & kLongestPayload;
}

int AudioCodec(int deviceCodec)
{
    switch (deviceCodec) {
    case 10:
    case 22: return kCodecG711U;
    case 14:
    case 20: return kCodecG711A;
    case 13: return 6; // passed on; nothing here decodes it
    case 31: return kCodecAac;
    default: return kCodecNone;
    }
}

int SampleRate(size_t code)
{
    constexpr int kRates[] = {8000, 4000, 8000, 11025, 16000, 20000, 22050, 32000, 44100, 48000};
    return kRates[code < std::size(kRates) ? code : 0];
}

} // namespace

ByteSpan FrameBytes(const CAutoBufferPtr& frame)
{
    return frame->Data().first(frame->Data().size() - kFramePadding);
}

int CFramePack::PackFrame(ByteSpan input)
{
    m_hasSkipped = false;
    // A device that gives a frame up starts the next one in a new packet.
    if (m_mode == Mode::PassThrough && input.size() >= kStartCodeSize && MayStartFrame(input.first(kStartCodeSize)))
        Reset();

    ByteReader in(input);
    if (!m_frame) {
        if (!FindStartCode(in) || !CollectHeader(in))
            return int(in.Position());
        if (!BeginFrame())
            return -1;
    }
    const ByteSpan payload = in.Bytes(std::min(m_missing.size(), in.Remaining()));
    PutBytes(m_missing, 0, payload);
    m_missing = m_missing.subspan(payload.size());
    return int(in.Position());
}

void CFramePack::Reset()
{
    m_header.clear();
    m_frame.Reset();
    m_missing = {};
}

// The beginning of a start code waits in the header for the next call.
bool CFramePack::FindStartCode(ByteReader& in)
{
    while (m_header.size() < kStartCodeSize && !in.AtEnd() && !m_hasSkipped) {
        m_header.push_back(in.U8());
        for (; !MayStartFrame(m_header); m_hasSkipped = true)
            m_header.erase(m_header.begin());
    }
    if (m_header.size() < kStartCodeSize)
        return false;
    m_mode = IsSystemFrame(m_header[3]) ? Mode::PassThrough : Mode::DeviceFrames;
    return true;
}

// For up to four bytes.
bool CFramePack::MayStartFrame(ByteSpan bytes) const
{
    if (!std::equal(kPrefix.begin(), kPrefix.begin() + std::min(bytes.size(), kPrefix.size()), bytes.begin()))
        return false;
    if (bytes.size() < kStartCodeSize)
        return true;
    if (m_mode == Mode::Undecided)
        return DecidesMode(bytes[3]);
    return m_mode == Mode::PassThrough ? IsSystemFrame(bytes[3]) : IsDeviceFrame(bytes[3]);
}

bool CFramePack::CollectHeader(ByteReader& in)
{
    const size_t size = HeaderSize(m_header[3]);
    const ByteSpan more = in.Bytes(std::min(size - m_header.size(), in.Remaining()));
    m_header.insert(m_header.end(), more.begin(), more.end());
    if (m_header.size() < size)
        std::printf("<pack> CFramePack::PackFrame(), framehead not finish !!!\n");
    return m_header.size() == size;
}

bool CFramePack::BeginFrame()
{
    const FieldView header(m_header);
    const uint32_t payloadSize = PayloadSize(header);
    if (payloadSize <= kLongestPayload)
        m_frame = CAutoBuffer::Create(kFrameHeaderSize + payloadSize + kFramePadding);
    if (!m_frame) {
        std::printf("===========>packet is empty!\n");
        return false;
    }

    m_missing = m_frame->Data().subspan(kFrameHeaderSize, payloadSize);
    if (m_mode == Mode::PassThrough)
        PutBytes(m_frame->Data(), 0, m_header);
    else if (header.U8(3) == kAudio)
        WriteAudioHeader(header);
    else
        WriteVideoHeader(header);
    return true;
}

void CFramePack::WriteVideoHeader(const FieldView& header)
{
    const uint8_t code = header.U8(3);
    if (IsKey(code)) {
        const int rate = header.U8(5) & 0x1F;
        m_clock.OnKeyFrame(header.U32(8), rate);
        m_quarterRate = rate * 4;
        m_width = header.U8(6) * 8;
        m_height = header.U8(7) * 8;
    } else {
        m_clock.OnPredictedFrame();
    }
    const int codec = code == kKey || code == kPredicted ? kCodecH264 : kCodecJpeg;
    WriteHeader(IsKey(code) ? kFrameKey : kFramePredicted, codec, m_quarterRate, m_width, m_height);
}

void CFramePack::WriteAudioHeader(const FieldView& header)
{
    const int deviceCodec = header.U8(4);
    const int rateCode = header.U8(5);
    const bool isDouble = deviceCodec == 31 || (deviceCodec == 7 && rateCode == 4);
    WriteHeader(kFrameAudio, AudioCodec(deviceCodec), isDouble ? 2 : 1, SampleRate(rateCode), 0);
}

void CFramePack::WriteHeader(KXFrameKind kind, int codec, int rate, int width, int height)
{
    ByteWriter out(m_frame->Data());
    out.Bytes(kPrefix).U8(uint8_t(kFirstSystemFrame + int(kind))).U32(uint32_t(m_missing.size()));
    out.U32(m_clock.Time()).U16(uint16_t(m_clock.Milliseconds())).U8(uint8_t(codec)).U8(uint8_t(rate));
    out.U16(uint16_t(width)).U16(uint16_t(height));
}

} // namespace GX_LIB
