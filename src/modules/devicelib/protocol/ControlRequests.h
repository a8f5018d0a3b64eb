// The requests of the control channel. What the values mean is the devices' business.
#pragma once

#include "devicelib/protocol/Packet.h"

#include <optional>

namespace GX_LIB {

enum DvrControlType : int {
    kControlPanTilt = 1,
    kControlPanTiltExtended = 2,
    kControlPower = 3,
    kControlDevice = 4, // the only type that is answered
    kControlPort = 5,
};

struct ControlValues {
    int type = 0;
    int kind = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    // A kind takes one of these two, or neither.
    int32_t number = 0;
    std::optional<std::string> text;
};

// Combined by exclusive-or with the body of a text command. It is the build setting TALMORA_TEXT_SCRAMBLE.
extern const uint8_t kTextScramble;

DvrRequest BuildControlRequest(int channel, const ControlValues& values, uint8_t scramble = kTextScramble);

} // namespace GX_LIB
