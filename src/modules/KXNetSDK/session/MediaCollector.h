#pragma once

#include "KXNetSDK/session/FramePack.h"
#include "KXNetSDK/session/ZUTAMessage.h"

// Collects one media message at a time, however TCP has cut it, and makes frames of the payloads.
//     9  enciphered bytes at the front      11  body length      15  payload enciphered      16  prefix to skip
class CMediaCollector {
public:
    struct Step {
        size_t consumed = 0;
        // The frame that these bytes have completed, if any.
        KXPtr<CPacket> frame;
    };

    bool IsCollecting() const { return !m_message.empty(); }
    // Takes bytes up to the end of the message. Unless one is being collected they begin with a whole header.
    // A message of impossible length takes all the bytes with it.
    Step Collect(ByteSpan bytes);
    // That of the latest message.
    const uint8_t* Header() const { return m_header.data(); }
    void Reset();

private:
    KXPtr<CPacket> Unpack();

    std::array<uint8_t, kZUTAHeaderSize> m_header{};
    std::vector<uint8_t> m_message;
    size_t m_messageSize = 0;
    CFramePack m_packer;
};
