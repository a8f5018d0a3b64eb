#include "kxbase/KXPacketList.h"

#include <algorithm>

int CKXPacketList::Push(KXPtr<CPacket> packet, bool atTail)
{
    if (!packet || packet->GetTimePacked() == 0)
        return kBadArgument;
    const CPacket& added = **m_packets.insert(atTail ? m_packets.end() : m_packets.begin(), std::move(packet));
    m_totalBytes += added.GetFrameSize();
    m_videoCount += CountsAsVideo(added);
    return kOk;
}

KXPtr<CPacket> CKXPacketList::Pop(bool fromTail)
{
    if (m_packets.empty())
        return nullptr;
    const auto place = fromTail ? m_packets.end() - 1 : m_packets.begin();
    KXPtr<CPacket> packet = std::move(*place);
    m_packets.erase(place);
    m_totalBytes -= packet->GetFrameSize();
    m_videoCount = std::max(m_videoCount - CountsAsVideo(*packet), 0);
    return packet;
}

void CKXPacketList::RemoveAll()
{
    m_packets.clear();
    m_totalBytes = 0;
    m_videoCount = 0;
}

bool CKXPacketList::CountsAsVideo(const CPacket& packet) const
{
    return packet.IsVideoFrame() || packet.IsPictureType() || packet.IsSmartFrame() ||
           packet.GetMediaType() == kCodecOther;
}

bool CKXPacketListEx::CountsAsVideo(const CPacket& packet) const
{
    return packet.IsVideoFrame() || packet.IsPictureType();
}
