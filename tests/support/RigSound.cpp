/*
 * Builds the shell pipelines that feed the rig's microphone and record its loudspeaker, and checks
 * a recording for a tone.
 */
#include "support/RigSound.h"

#include "support/Packets.h"

#include <cmath>

namespace test {
namespace {

const std::string kRawFormat = " --raw --format=s16le --rate=8000 --channels=1 --latency-msec=50";

} // namespace

Process SpeakIntoMicrophone()
{
    return Process("ffmpeg -v error -f lavfi -i sine=f=1000:r=8000 -f s16le - | paplay --device=microphone" +
                   kRawFormat);
}

Process RecordLoudspeaker()
{
    return Process("parec --device=speaker.monitor" + kRawFormat);
}

bool HoldsTone(std::string_view samples, int hertz)
{
    // In bytes: 800 samples of two bytes each.
    constexpr size_t kTenthOfASecond = 1600;
    int pieces = 0;
    // The ten matching pieces need not adjoin; a shorter tail is ignored.
    for (; samples.size() >= kTenthOfASecond; samples.remove_prefix(kTenthOfASecond))
        pieces += std::abs(Pitch(samples.substr(0, kTenthOfASecond)) - hertz) < 20;
    return pieces >= 10;
}

} // namespace test
