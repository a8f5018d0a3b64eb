#include "KXNetSDK/stream/ZUTAStreamBase.h"

#include "kxbase/KXLog.h"

#include <cstring>

namespace {

// Decoders read a little beyond the end of a frame.
constexpr size_t kFramePadding = 32;
constexpr uint32_t kBitsPerKilobyte = 8 * 1024;

} // namespace

int IZUTAStreamBase::GetBitRate()
{
    return int(m_meter.GetBitRate() / kBitsPerKilobyte);
}

int IZUTAStreamBase::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    CKXGuard guard(m_mediaLock);
    desc = m_desc ? m_desc->Clone() : nullptr;
    return desc ? kOk : kWrongState;
}

int IZUTAStreamBase::GetHeadPacket(KXPtr<CPacket>& packet)
{
    CKXGuard guard(m_mediaLock);
    packet = m_lastKeyFrame;
    return packet ? kOk : kWrongState;
}

bool IZUTAStreamBase::IsForAnotherStream(KXEvent code, const void* data, const CKXUrl& url)
{
    if (code != KXEvent::SourceFailed && code != KXEvent::SourceStarted)
        return false;
    return !data || static_cast<const CKXMsg*>(data)->url.Full() != url.Full();
}

bool IZUTAStreamBase::OnSdkData(ByteSpan frame)
{
    const KXPtr<CPacket> packet = CPacket::Alloc(frame.size() + kFramePadding);
    if (!packet)
        return false;
    std::memcpy(packet->GetData(), frame.data(), frame.size());
    std::memset(packet->GetData() + frame.size(), 0, kFramePadding);
    OnRecvPacket(*packet);
    return true;
}

int IZUTAStreamBase::OnRecvPacket(CPacket& packet)
{
    m_meter.AddBytes(packet.GetPayloadLength());
    Remember(packet);
    return Emit(KXEvent::PacketReceived, &packet);
}

void IZUTAStreamBase::Remember(CPacket& packet)
{
    CKXGuard guard(m_mediaLock);
    if (!m_desc)
        m_desc = CKXMediaDesc::Create(CKXMediaDesc::kNetwork);
    if (packet.IsAudioFrame() && !m_desc->audio)
        m_desc->Update(&packet);
    if (!packet.IsVideoFrame() || !packet.IsKeyKind())
        return;

    if (!m_desc->video)
        m_desc->Update(&packet);
    if (!m_lastKeyFrame) {
        KX_Log("<==============IZUTAStreamBase::OnRecvPacket, id=%p, width=%d, height=%d, codec=%d, len=%d\n",
               static_cast<void*>(this), packet.GetWidth(), packet.GetHeight(), packet.GetMediaType(),
               int(packet.GetFrameSize()));
    }
    m_lastKeyFrame = KXRetain(&packet);
}

CKXMsg IZUTAStreamBase::MakeMessage(int value) const
{
    CKXMsg message(value);
    message.SetFlag(0);
    message.url = Url();
    return message;
}
