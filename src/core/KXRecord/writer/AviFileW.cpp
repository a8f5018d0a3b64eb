#include "KXRecord/writer/AviFileW.h"

#include "KXCodec/CodecModule.h"
#include "KXMedia/KXLocalFile.h"

int CKXAviFileW::Close()
{
    m_audioConverter.Reset();
    return IKXLocalFileW::Close();
}

int CKXAviFileW::WriteToContainer(const CPacket& packet)
{
    // Stopping early leaves room for the index.
    if (const int result = KX_CheckFreeSpace(CurrentPath()); result != kOk)
        return result;
    const int codec = packet.GetMediaType();
    if (packet.IsAudioFrame() && (codec == kCodecG726 || codec == kCodecG726Ex))
        return ConvertAudio(packet);
    return m_muxer.WriteFrame(packet.Frame(), packet.GetTime().ToCalendarMs());
}

// On this thread: the codec's own drops packets when they come faster than real time, as in a download.
int CKXAviFileW::ConvertAudio(const CPacket& packet)
{
    if (!m_audioConverter)
        m_audioConverter = KXCast<IKXAudioCodec>(KXCodec_CreateInterface(IKXAudioCodec::kName));
    if (!m_audioConverter)
        return kFailed;
    // Sound that does not decode is no reason to end a recording.
    KXPtr<CPacket> pcm;
    if (m_audioConverter->Convert(&packet, pcm) < 0 || !pcm)
        return kOk;
    return m_muxer.WriteFrame(pcm->Frame(), packet.GetTime().ToCalendarMs());
}

std::optional<IKXLocalFileW::Format> CKXAviFileW::FormatOf(const CPacket& packet) const
{
    if (!packet.IsVideoFrame() && packet.GetKind() != kFramePicture)
        return std::nullopt;
    return Format{packet.GetWidth(), packet.GetHeight(), packet.GetMediaType(), packet.GetFrameRate()};
}

void CKXAviFileW::OnSplit(const std::optional<Format>& replaced)
{
    m_muxer.SetFrameRate(CAVIconv::kRateMarker + (replaced ? int(replaced->frameRate) : 0));
}
