#include "KXNetSDK/stream/MediaMemory.h"

bool CMediaMemory::Remember(CPacket& packet)
{
    CKXGuard guard(m_lock);
    if (!m_desc)
        m_desc = CKXMediaDesc::Create(CKXMediaDesc::kNetwork);
    if (packet.IsAudioFrame() && !m_desc->audio)
        m_desc->Update(&packet);
    if (!packet.IsVideoFrame() || !packet.IsKeyKind())
        return false;

    if (!m_desc->video)
        m_desc->Update(&packet);
    return !std::exchange(m_lastKeyFrame, KXRetain(&packet));
}

void CMediaMemory::Clear()
{
    CKXGuard guard(m_lock);
    m_desc.Reset();
    m_lastKeyFrame.Reset();
}

int CMediaMemory::GetMediaDesc(KXPtr<CKXMediaDesc>& desc) const
{
    CKXGuard guard(m_lock);
    desc = m_desc ? m_desc->Clone() : nullptr;
    return desc ? kOk : kWrongState;
}

int CMediaMemory::GetHeadPacket(KXPtr<CPacket>& packet) const
{
    CKXGuard guard(m_lock);
    packet = m_lastKeyFrame;
    return packet ? kOk : kWrongState;
}
