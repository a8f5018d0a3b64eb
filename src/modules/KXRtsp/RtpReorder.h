// Puts the datagrams of one track back in the sender's order. A datagram that comes late, while those after it wait
// here, takes its place; only one that has not come when the first of them has waited the hold time is given up.
#pragma once

#include "kxbase/ByteReader.h"

#include <functional>
#include <map>
#include <vector>

class RtpReorder {
public:
    using Sink = std::function<void(ByteSpan packet)>;

    // Wi-Fi and WAN links hold packets back by up to about 100 ms; waiting longer only delays every loss.
    static constexpr uint32_t kHoldMs = 150;

    explicit RtpReorder(Sink sink) : m_sink(std::move(sink)) {}

    // A whole RTP packet, whose sequence number is read from it.
    void Put(ByteSpan packet, uint64_t nowMs);
    // Gives up on what has been waited for long enough.
    void Release(uint64_t nowMs);
    // The sender has ended: nothing more will come.
    void ReleaseAll();
    // True while datagrams wait for one that is missing.
    bool IsHolding() const { return !m_held.empty(); }

private:
    struct Held {
        std::vector<uint8_t> bytes;
        uint64_t arrivalMs;
    };

    void Restart(uint16_t sequence);
    void Deliver(ByteSpan packet);
    void DeliverInOrder();
    void GiveUpFirstGap();

    const Sink m_sink;
    bool m_hasBegun = false;
    uint32_t m_ssrc = 0;
    // The sequence number that is due, counted on past its wraps, and the datagrams held by theirs.
    int64_t m_next = 0;
    std::map<int64_t, Held> m_held;
};
