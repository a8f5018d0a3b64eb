// The microphone and the loudspeaker of the rig's sound server. Sound is 16-bit mono at 8000 Hz.
#pragma once

#include "support/Process.h"

namespace test {

// Plays a 1000 Hz tone into the microphone for as long as it lives.
Process SpeakIntoMicrophone();
// Its output is what the loudspeaker has played since.
Process RecordLoudspeaker();

// Whether there is a second of that tone in all. A loaded machine leaves gaps, so it is looked for piece by piece.
bool HoldsTone(std::string_view samples, int hertz = 1000);

} // namespace test
