#pragma once

#include "KXCodec/CodecFFMPEG.h"
#include "KXMedia/KXVideoCodec.h"

#include <vector>

// Decodes one audio file that is held in memory.
class IConvertFFMPEG final : public ICodecFFMPEG {
public:
    bool DecodeFile(ByteSpan file, const IKXConvertVideo::PcmFormat& format, std::vector<uint8_t>& pcm);

private:
    bool OpenInput(ByteSpan file);
    int OpenAudioStream();

    ByteReader m_in;
    FFmpegPtr<AVIOContext> m_io;
    FFmpegPtr<AVFormatContext> m_format;
};
