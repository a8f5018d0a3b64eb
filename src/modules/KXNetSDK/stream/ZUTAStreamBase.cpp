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

bool IZUTAStreamBase::IsForAnotherStream(KXEvent code, const void* data, const CKXUrl& url)
{
    if (code != KXEvent::SourceFailed && code != KXEvent::SourceStarted)
        return false;
    return !data || static_cast<const CKXMsg*>(data)->url.Full() != url.Full();
}

bool IZUTAStreamBase::OnSdkData(ByteSpan frame)
{
    const KXPtr<CPacket> packet = PacketOf(frame);
    if (packet)
        OnRecvPacket(*packet);
    return bool(packet);
}

KXPtr<CPacket> IZUTAStreamBase::PacketOf(ByteSpan frame)
{
    KXPtr<CPacket> packet = CPacket::Alloc(frame.size() + kFramePadding);
    if (!packet)
        return nullptr;
    std::memcpy(packet->GetData(), frame.data(), frame.size());
    std::memset(packet->GetData() + frame.size(), 0, kFramePadding);
    return packet;
}

int IZUTAStreamBase::OnRecvPacket(CPacket& packet)
{
    m_meter.AddBytes(packet.GetPayloadLength());
    if (m_memory.Remember(packet)) {
        KX_Log("<==============IZUTAStreamBase::OnRecvPacket, id=%p, width=%d, height=%d, codec=%d, len=%d\n",
               static_cast<void*>(this), packet.GetWidth(), packet.GetHeight(), packet.GetMediaType(),
               int(packet.GetFrameSize()));
    }
    return Emit(KXEvent::PacketReceived, &packet);
}
