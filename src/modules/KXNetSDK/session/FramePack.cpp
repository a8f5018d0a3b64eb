#include "KXNetSDK/session/FramePack.h"

#include "KXNetSDK/session/ZUTAMessage.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::array<uint8_t, 3> kStartCode = {0, 0, 1};
constexpr uint8_t kFirstKind = 0xE0;
constexpr uint8_t kLastKind = kFirstKind + kFrameDeviceKey;
constexpr size_t kWidthOffset = 16;

constexpr uint32_t kSmallestVideoLimit = 614400;
constexpr uint32_t kPictureLimit = 4147200;
// Decoders read a little beyond the end of a frame.
constexpr size_t kFramePadding = 32;

// Whether the bytes, as far as they go, are those that open a frame. A NAL unit's start code is not.
bool MayStartFrame(ByteSpan bytes)
{
    const size_t count = std::min(bytes.size(), kStartCode.size());
    return std::equal(kStartCode.begin(), kStartCode.begin() + count, bytes.begin()) &&
           (bytes.size() == count || (bytes[count] >= kFirstKind && bytes[count] <= kLastKind));
}

void ReportOversize(int kind, uint64_t total, size_t bytesAtHand, uint32_t limit)
{
    if (kind == kFramePicture)
        std::printf("<pack> PACK_TYPE_FRAME_JPEG nTotalLen = %d, too big!!!! MAX[%d]\n", int(total), int(limit));
    std::printf("<pack> CFramePack::PackFrame(), frame length error, ch = %d, stream = %d, type = %d, len = %d, "
                "size = %d, maxlen = %d !!!\n",
                0, 0, kind, int(total), int(bytesAtHand), int(limit));
    KX_Log("+++++++++帧长度不合法+++++");
}

} // namespace

int CFramePack::PackFrame(ByteSpan bytes)
{
    if (MayStartFrame(bytes) && bytes.size() > kStartCode.size()) {
        Reset();
    } else if (m_taken == 0 && !MayStartFrame(bytes)) {
        KX_Log("+++++++++丢帧+++++");
        return kFailed;
    }

    const size_t takenBefore = m_taken;
    ByteReader in(bytes);
    const auto fill = [&](uint8_t* frame, size_t size) {
        const ByteSpan piece = in.Bytes(std::min(in.Remaining(), size - m_taken));
        std::copy(piece.begin(), piece.end(), frame + m_taken);
        m_taken += piece.size();
    };
    if (!m_frame) {
        fill(m_header.data(), m_header.size());
        if (m_taken == m_header.size() && !BeginFrame(in.Remaining())) {
            Reset();
            return kFailed;
        }
    }
    if (m_frame)
        fill(m_frame->GetData(), m_frame->GetFrameSize());
    return int(m_taken - takenBefore);
}

bool CFramePack::BeginFrame(size_t bytesAtHand)
{
    if (!MayStartFrame(m_header)) {
        KX_Log("+++++++++帧头不合法+++++");
        return false;
    }
    ByteReader header(m_header);
    const int kind = header.Skip(kStartCode.size()).U8() - kFirstKind;
    const uint64_t total = uint64_t(header.U32()) + kFrameHeaderSize;
    const uint32_t width = header.Seek(kWidthOffset).U16();
    const uint32_t height = header.U16();
    if (kind == kFrameKey || kind == kFrameDeviceKey)
        m_sizeLimit = std::clamp(width * height / 2, kSmallestVideoLimit, kZUTALargestSize);
    else if (kind == kFramePicture)
        m_sizeLimit = kPictureLimit;

    if (const uint32_t limit = kind == kFrameAudio ? kZUTALargestSize : m_sizeLimit; total >= limit) {
        ReportOversize(kind, total, bytesAtHand, limit);
        return false;
    }
    m_frame = CPacket::Alloc(size_t(total) + kFramePadding);
    if (!m_frame) {
        KX_Log("+++++++++cpacket acquire failed+++++");
        return false;
    }
    std::copy(m_header.begin(), m_header.end(), m_frame->GetData());
    std::fill_n(m_frame->GetData() + total, kFramePadding, uint8_t(0));
    return true;
}

KXPtr<CPacket> CFramePack::TakeFrame()
{
    if (!m_frame || m_taken != m_frame->GetFrameSize())
        return nullptr;
    m_taken = 0;
    return std::move(m_frame);
}

void CFramePack::Reset()
{
    m_frame.Reset();
    m_taken = 0;
}
