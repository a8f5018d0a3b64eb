#pragma once

#include "support/Clip.h"
#include "support/RtspServer.h"
#include "support/Screen.h"

namespace test {

// As the renderer shows ffmpeg's colours of these names, within kColourTolerance.
inline constexpr Rgb kRed{241, 0, 7}, kLime{0, 255, 0}, kBlue{0, 15, 255}, kYellow{255, 240, 0};
// Of a view without a picture, which is darker than any of them.
inline constexpr Rgb kIdle{0x31, 0x31, 0x31};

// One second of H.264 in one colour, 160 by 96 at 25 frames a second.
inline std::string ColourClip(const std::string& colour)
{
    return Clip("-f lavfi -i color=" + colour + ":s=160x96:r=25:d=1 -c:v libx264 -g 10 -bf 0", "h264");
}

// The arguments of an RtspServer for an endless stream of it.
inline std::string ColourStream(const std::string& path, const std::string& colour)
{
    return RtspServer::Loop(path, ColourClip(colour));
}

// Serves "/red", "/lime", "/blue" and "/yellow", behind a login.
class ColourCameras : public RtspServer {
public:
    ColourCameras()
        : RtspServer("digest=viewer:Rig-Passw0rd" + ColourStream("/red", "red") + ColourStream("/lime", "lime") +
                     ColourStream("/blue", "blue") + ColourStream("/yellow", "yellow"))
    {
    }

    // The query may hold "idc=" and "ids=" for the control.
    std::string Camera(const std::string& colour, const std::string& query = "") const
    {
        return Url("/" + colour + (query.empty() ? "" : "?" + query), "rtsp://viewer:Rig-Passw0rd@");
    }
};

} // namespace test
