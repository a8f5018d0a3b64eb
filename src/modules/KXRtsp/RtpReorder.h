// Puts the datagrams of one track back in the sender's order. A datagram that comes late, while those after it wait
// here, takes its place; only one that has not come when the first of them has waited the hold time is given up. The
// hold follows how late datagrams come: it begins at its longest, and on a link that only loses them, it soon becomes
// short, so that each loss holds the stream back only briefly.
#pragma once

#include "kxbase/ByteReader.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class RtpReorder {
public:
    using Sink = std::function<void(ByteSpan packet)>;

    // Wi-Fi and WAN links hold packets back by up to about 100 ms; waiting longer only delays every loss.
    static constexpr uint64_t kLeastHoldMs = 50;
    static constexpr uint64_t kMostHoldMs = 150;
    // After this long without a late datagram, the hold is the least again.
    static constexpr uint64_t kLateMemoryMs = 10000;

    explicit RtpReorder(Sink sink) : m_sink(std::move(sink)) {}

    // The sequence number that the sender gives its first datagram, so that those that overtake it are waited for. A
    // first datagram behind it shows it wrong.
    void ExpectFirst(uint16_t sequence) { m_first = sequence; }
    // A whole RTP packet, whose sequence number is read from it. It gives nothing up: a reader that was itself held
    // up still has the missing datagram waiting behind this one.
    void Put(ByteSpan packet, uint64_t nowMs);
    // Gives up on what has been waited for long enough: for a reader, once it has read every datagram that waits.
    void Release(uint64_t nowMs);
    // The sender has ended: nothing more will come.
    void ReleaseAll();
    // True while datagrams wait for one that is missing.
    bool IsHolding() const { return !m_held.empty(); }
    uint64_t HoldMs() const { return m_holdMs; }

private:
    struct Held {
        std::vector<uint8_t> bytes;
        uint64_t arrivalMs;
    };

    void Restart(uint16_t sequence);
    // A datagram came that long after those behind it, or (with none) after it had been given up.
    void NoteLate(uint64_t nowMs, std::optional<uint64_t> waitedMs);
    void Deliver(ByteSpan packet);
    void DeliverInOrder();
    void GiveUpFirstGap();

    const Sink m_sink;
    std::optional<uint16_t> m_first;
    bool m_hasBegun = false;
    uint32_t m_ssrc = 0;
    // The sequence number that is due, counted on past its wraps, and the datagrams held by theirs.
    int64_t m_next = 0;
    std::map<int64_t, Held> m_held;
    uint64_t m_holdMs = kMostHoldMs;
    uint64_t m_lastLateMs = 0;
};
