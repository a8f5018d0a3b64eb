#include "ZUTANetSDK/DVRPacket.h"

KXPtr<CPacket> IDVRPacket::Feed(ByteSpan bytes)
{
    constexpr uint32_t kStartCode = 1;
    constexpr uint32_t kLargestPayload = 16 << 20;

    m_collected.insert(m_collected.end(), bytes.begin(), bytes.end());
    if (m_collected.size() < kFrameHeaderSize)
        return nullptr;
    ByteReader header(m_collected);
    const bool beginsFrame = header.U24BE() == kStartCode;
    const uint32_t payloadLength = header.Skip(1).U32();
    const bool isSound = beginsFrame && payloadLength <= kLargestPayload;
    if (isSound && m_collected.size() < kFrameHeaderSize + payloadLength)
        return nullptr;
    KXPtr<CPacket> frame = isSound ? CPacket::FromFrame(m_collected) : nullptr;
    Reset();
    return frame;
}
