/*
 * Appends frames to a file, while the base class decides when parts begin and end and calls back
 * into the container methods. Write may first swap a packet for a relabelled copy.
 */
#include "KXRecord/writer/KvrFileW.h"

#include "KXMedia/KXLocalFile.h"

// A stream of JPEG pictures, as RTSP delivers it, is stored as Motion JPEG: only video frames are indexed and played.
int CKXKvrFileW::Write(const CPacket* packet)
{
    m_isVideoStream |= packet && packet->IsVideoFrame();
    if (m_isVideoStream || !packet || packet->GetKind() != kFramePicture || packet->GetMediaType() != kCodecJpeg)
        return IKXLocalFileW::Write(packet);

    const KXPtr<CPacket> frame = CPacket::FromFrame(packet->Frame());
    if (frame) {
        frame->InitHeader(kFrameDeviceKey);
        frame->SetMediaType(kCodecMjpeg);
    }
    return IKXLocalFileW::Write(frame.Get());
}

int CKXKvrFileW::Close()
{
    // Reset first, because the base's Close emits an event on which a subscriber may release this
    // writer. A split does not pass here, so the flag outlasts parts.
    m_isVideoStream = false;
    return IKXLocalFileW::Close();
}

int CKXKvrFileW::CreateContainer(const std::string& path)
{
    m_size = 0;
    return KX_CreateFile(m_file, path, KXFileKind::Recording);
}

int CKXKvrFileW::WriteToContainer(const CPacket& packet)
{
    const int result = KX_WriteFile(m_file, packet.Frame());
    // A failed write is cut back to the last whole frame, so that the next can follow it.
    if (result == kOk)
        m_size += packet.GetFrameSize();
    else
        m_file.Truncate(m_size);
    return result;
}

int CKXKvrFileW::FinishContainer()
{
    return KX_CloseFile(m_file);
}

bool CKXKvrFileW::CanBeginRecording(const CPacket& packet) const
{
    return packet.GetKind() == kFrameKey || packet.GetKind() == kFrameDeviceKey;
}

std::optional<IKXLocalFileW::Format> CKXKvrFileW::FormatOf(const CPacket& packet) const
{
    if (!packet.IsVideoFrame())
        return std::nullopt;
    // The frame rate stays 0, so a change of it never starts a part.
    return Format{packet.GetWidth(), packet.GetHeight(), packet.GetMediaType()};
}
