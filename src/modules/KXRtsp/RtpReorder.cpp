#include "KXRtsp/RtpReorder.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr size_t kFixedHeaderSize = 12;
// RFC 3550, Appendix A.1: further ahead is a sender that started again, and so is further behind.
constexpr int kMostDropout = 3000;
constexpr int kMostMisorder = 100;
// About 1.5 MB of datagrams.
constexpr size_t kMostHeld = 1024;

struct Numbers {
    uint16_t sequence;
    uint32_t ssrc;
};

std::optional<Numbers> ReadNumbers(ByteSpan packet)
{
    if (packet.size() < kFixedHeaderSize)
        return std::nullopt;
    ByteReader in(packet);
    in.Skip(2);
    const uint16_t sequence = in.U16BE();
    const uint32_t ssrc = in.Skip(4).U32BE();
    return Numbers{sequence, ssrc};
}

} // namespace

void RtpReorder::Put(ByteSpan packet, uint64_t nowMs)
{
    const std::optional<Numbers> numbers = ReadNumbers(packet);
    // What is not this sender's is left to the depacketizer to refuse.
    if (!numbers || (m_hasBegun && numbers->ssrc != m_ssrc)) {
        Deliver(packet);
        return;
    }
    if (!std::exchange(m_hasBegun, true)) {
        m_ssrc = numbers->ssrc;
        const bool isFirstKnown = m_first && int16_t(numbers->sequence - *m_first) >= 0;
        m_next = isFirstKnown ? *m_first : numbers->sequence;
        m_lastLateMs = nowMs;
    }

    auto ahead = int16_t(numbers->sequence - uint16_t(m_next));
    if (ahead > kMostDropout || ahead < -kMostMisorder) {
        Restart(numbers->sequence);
        ahead = 0;
    } else if (ahead < 0) {
        // One that was given up, or a duplicate, which is rare enough to be taken for one.
        NoteLate(nowMs, std::nullopt);
        return;
    }
    if (ahead == 0 && m_held.empty()) {
        ++m_next;
        Deliver(packet);
        return;
    }
    if (ahead == 0)
        NoteLate(nowMs, nowMs - m_held.begin()->second.arrivalMs);
    m_held.try_emplace(m_next + ahead, Held{{packet.begin(), packet.end()}, nowMs});
    DeliverInOrder();
    while (m_held.size() > kMostHeld)
        GiveUpFirstGap();
}

void RtpReorder::Release(uint64_t nowMs)
{
    if (m_hasBegun && m_holdMs > kLeastHoldMs && nowMs - m_lastLateMs > kLateMemoryMs)
        m_holdMs = kLeastHoldMs;
    while (!m_held.empty() && nowMs - m_held.begin()->second.arrivalMs >= m_holdMs)
        GiveUpFirstGap();
}

// Half as long again as the latest seen, and twice as long when one came too late for the hold.
void RtpReorder::NoteLate(uint64_t nowMs, std::optional<uint64_t> waitedMs)
{
    m_lastLateMs = nowMs;
    const uint64_t wanted = waitedMs ? *waitedMs * 3 / 2 : m_holdMs * 2;
    m_holdMs = std::clamp(std::max(m_holdMs, wanted), kLeastHoldMs, kMostHoldMs);
}

void RtpReorder::ReleaseAll()
{
    while (!m_held.empty())
        GiveUpFirstGap();
}

// What is held goes before the new numbering begins.
void RtpReorder::Restart(uint16_t sequence)
{
    ReleaseAll();
    m_next += uint16_t(sequence - uint16_t(m_next));
}

void RtpReorder::Deliver(ByteSpan packet)
{
    m_sink(packet);
}

void RtpReorder::DeliverInOrder()
{
    while (!m_held.empty() && m_held.begin()->first == m_next) {
        const Held held = std::move(m_held.begin()->second);
        m_held.erase(m_held.begin());
        ++m_next;
        Deliver(held.bytes);
    }
}

void RtpReorder::GiveUpFirstGap()
{
    m_next = m_held.begin()->first;
    DeliverInOrder();
}
