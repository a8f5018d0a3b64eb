// A camera's sound as ffmpeg's RTP muxer sends it: AAC in RFC 3640's AAC-hbr mode, as many frames to a packet as
// fit. The RTSP server relays those packets unchanged, beside a picture. The sound is a tone that glides, so that
// each moment of it can be told from the others.
#pragma once

#include "support/RtspServer.h"
#include "support/SoundCompare.h"

namespace test {

class AacCamera {
public:
    // A minute of sound at that rate, from when it is made.
    AacCamera(int sampleRate, int channels);

    std::string Url(const std::string& start = "rtsp://") const { return m_server->Url("/cam", start); }
    std::string Name() const { return std::to_string(m_sampleRate) + " Hz, " + std::to_string(m_channels); }

    // Sound heard at 8000 Hz in one channel, against what ffmpeg decodes of the same frames (CompareSound).
    std::vector<Likeness> Compare(std::string_view heard, size_t pieceSamples) const;

private:
    const int m_sampleRate;
    const int m_channels;
    // Its frames, as ADTS.
    std::string m_frames;
    TempFolder m_folder;
    std::optional<Process> m_sender;
    std::optional<RtspServer> m_server;
};

} // namespace test
