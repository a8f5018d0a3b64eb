#pragma once

#include "kxbase/KXPacket.h"

#include <vector>

// Rebuilds frames from the bodies of media messages. A body holds bytes of one frame only; any beyond its end are
// dropped.
class IDVRPacket {
public:
    // The frame that these bytes complete. Bytes that begin no frame are dropped with what was collected.
    KXPtr<CPacket> Feed(ByteSpan bytes);
    void Reset() { m_collected.clear(); }

private:
    std::vector<uint8_t> m_collected;
};
