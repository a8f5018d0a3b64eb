#include "support/AacCamera.h"

#include "kxbase/ByteReader.h"
#include "kxbase/KXText.h"
#include "os/Socket.h"
#include "support/Clip.h"
#include "support/Packets.h"
#include "support/Wait.h"

#include <numeric>
#include <stdexcept>

namespace test {
namespace {

constexpr int kFrameSamples = 1024;
constexpr int kHeardRate = 8000;

uint16_t FreeUdpPort()
{
    const os::Socket socket = os::Socket::Udp();
    socket.Bind(os::SocketAddress(os::Family::V4, 0));
    return socket.LocalAddress().value_or(os::SocketAddress()).Port();
}

// The description's parameters as the caps of the server's source, which writes them back into its own.
std::string CapsOf(const std::string& description, int sampleRate, int channels)
{
    std::string caps = KX_Format("application/x-rtp,media=audio,clock-rate=%d,encoding-name=MPEG4-GENERIC,"
                                 "encoding-params=(string)%d,payload=97",
                                 sampleRate, channels);
    std::string_view parameters = KX_TextAfter(description, "a=fmtp:97 ").value_or("");
    parameters = KX_TakeUntil(parameters, '\r');
    while (!parameters.empty()) {
        std::string_view value = KX_Trim(KX_TakeUntil(parameters, ';'));
        const std::string_view name = KX_TakeUntil(value, '=');
        if (!name.empty())
            caps += "," + std::string(name) + "=(string)" + std::string(value);
    }
    return caps;
}

// ADTS frames from the one at `first` on.
std::string FramesFrom(const std::string& frames, int first)
{
    ByteReader in(AsBytes(frames));
    for (int skipped = 0; skipped < first && in.Remaining() > 6; ++skipped) {
        const size_t start = in.Position();
        const size_t length = in.Skip(3).U24BE() >> 5 & 0x1FFF;
        in.Seek(start + length);
    }
    return frames.substr(std::min(in.Position(), frames.size()));
}

} // namespace

AacCamera::AacCamera(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels)
{
    // Each channel its own glide, so that a lost one shows.
    const std::string glide = "0.4*sin(2*PI*(%d*t+10*t*t))";
    const std::string tones =
        KX_Format(glide.c_str(), 600) + (channels == 2 ? "|" + KX_Format(glide.c_str(), 900) : "");
    const std::string sound =
        Clip("-f lavfi -i '" + KX_Format("aevalsrc=%s:s=%d:d=60", tones.c_str(), sampleRate) + "' -c:a aac", "m4a");
    m_frames = ReadText(Clip("-i " + Quote(sound) + " -c copy -f adts", "aac"));

    const uint16_t port = FreeUdpPort();
    const std::string description = m_folder.Path("sound.sdp");
    m_sender.emplace("exec ffmpeg -v error -re -i " + Quote(sound) + " -c copy -f rtp -sdp_file " + Quote(description) +
                     " rtp://127.0.0.1:" + std::to_string(port));
    if (!WaitFor([&] { return ReadText(description).find("a=fmtp") != std::string::npos; }))
        throw std::runtime_error("ffmpeg sends nothing: " + m_sender->Errors());
    const std::string source = KX_Format("audio=udpsrc port=%d caps=\"%s\"", port,
                                         CapsOf(ReadText(description), sampleRate, channels).c_str());
    m_server.emplace(RtspServer::Loop("/cam", TestClip(kCodecH264)) + Quote(source));
}

std::vector<Likeness> AacCamera::Compare(std::string_view heard, size_t pieceSamples) const
{
    // A view that joins at a frame whose first sample falls between two of the heard rate hears other samples than
    // one that joins at the start: as many ways as there are frames before the two line up again. Each piece is
    // compared with the way that it follows.
    const int ways = m_sampleRate / std::gcd(kFrameSamples * kHeardRate, m_sampleRate);
    std::vector<Likeness> best;
    for (int first = 0; first < ways; ++first) {
        const TempFolder folder;
        WriteText(folder.Path("frames.aac"), FramesFrom(m_frames, first));
        const std::string reference =
            Run("ffmpeg -v error -i " + Quote(folder.Path("frames.aac")) + " -t 30 -ar 8000 -ac 1 -f s16le -");
        const std::vector<Likeness> pieces = CompareSound(heard, reference, pieceSamples);
        best.resize(pieces.size());
        for (size_t index = 0; index < pieces.size(); ++index) {
            if (first == 0 || pieces[index].snrDb > best[index].snrDb)
                best[index] = pieces[index];
        }
    }
    return best;
}

} // namespace test
