#pragma once

#include "kxbase/KXPacket.h"

#include <array>

// Builds frames from the payloads of a session's media messages. A frame begins only at the front of a payload.
class CFramePack {
public:
    // The number of bytes taken, which stops at the frame's end; or kFailed, with the frame dropped.
    int PackFrame(ByteSpan bytes);
    // Null until the frame is complete.
    KXPtr<CPacket> TakeFrame();
    // The size limit stays.
    void Reset();

private:
    bool BeginFrame(size_t bytesAtHand);

    std::array<uint8_t, kFrameHeaderSize> m_header{};
    KXPtr<CPacket> m_frame;
    // The header included.
    size_t m_taken = 0;
    // Key frames and pictures set it, so no other video passes before the first of them.
    uint32_t m_sizeLimit = 0;
};
