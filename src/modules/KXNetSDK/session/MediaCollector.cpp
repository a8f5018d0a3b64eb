#include "KXNetSDK/session/MediaCollector.h"

#include "kxbase/KXLog.h"

#include <algorithm>

CMediaCollector::Step CMediaCollector::Collect(ByteSpan bytes)
{
    if (!IsCollecting()) {
        const uint32_t bodySize = ZUTAMsgHeader(bytes).Fields().U32();
        if (bodySize == 0 || bodySize > kZUTALargestSize) {
            KX_Log("onrecv data error! len = %d", int(bodySize));
            return {bytes.size()};
        }
        std::copy_n(bytes.begin(), m_header.size(), m_header.begin());
        m_messageSize = kZUTAHeaderSize + bodySize;
    }
    const ByteSpan piece = bytes.first(std::min(bytes.size(), m_messageSize - m_message.size()));
    m_message.insert(m_message.end(), piece.begin(), piece.end());
    if (m_message.size() < m_messageSize)
        return {piece.size()};

    KXPtr<CPacket> frame = Unpack();
    m_message.clear();
    return {piece.size(), std::move(frame)};
}

KXPtr<CPacket> CMediaCollector::Unpack()
{
    const ZUTAMsgHeader message(m_message);
    ByteReader fields = message.Fields().Skip(sizeof(uint32_t));
    const bool isEnciphered = fields.U8() != 0 || message.Length() != 0;
    const size_t prefixSize = fields.U16();
    const ByteSpan payload = message.At(kZUTAHeaderSize).Skip(prefixSize).Rest();
    if (payload.empty())
        return nullptr;
    // There is no cipher to read it with, and without this piece the frame would be wrong.
    if (isEnciphered) {
        m_packer.Reset();
        return nullptr;
    }
    if (m_packer.PackFrame(payload) < 0)
        KX_Log("+++++++++datalen = %d", int(payload.size()));
    return m_packer.TakeFrame();
}

void CMediaCollector::Reset()
{
    m_message.clear();
    m_packer.Reset();
}
