// Datagrams that overtake each other, against RFC 3550's sequence numbers.
#include "KXRtsp/RtpReorder.h"
#include "kxbase/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t kFirst = 0xFFFC;

struct Arrival {
    int offset; // from kFirst
    uint64_t ms;
};

class Reordered {
public:
    void Put(int offset, uint64_t ms, uint32_t ssrc = 5)
    {
        ByteWriter packet;
        packet.U8(0x80).U8(96).U16BE(uint16_t(kFirst + offset)).U32BE(0).U32BE(ssrc);
        m_reorder.Put(packet.View(), ms);
    }

    // The offsets of what came out, in order.
    std::vector<int> out;
    RtpReorder m_reorder{[this](ByteSpan packet) { out.push_back(int16_t((packet[2] << 8 | packet[3]) - kFirst)); }};
};

TEST(RtpReorder, PutsLatePacketsInPlaceAndGivesUpOnlyWhatNeverComes)
{
    constexpr uint64_t kHold = RtpReorder::kMostHoldMs;
    const std::tuple<const char*, std::vector<Arrival>, uint64_t, std::vector<int>> cases[] = {
        {"in order, across the wrap", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 5, {0, 1, 2, 3, 4, 5}},
        {"two swapped", {{0, 0}, {2, 1}, {1, 2}, {3, 3}}, 3, {0, 1, 2, 3}},
        {"one late by nearly the hold", {{0, 0}, {2, 1}, {3, 2}, {1, kHold}}, kHold, {0, 1, 2, 3}},
        {"duplicates", {{0, 0}, {1, 1}, {1, 2}, {0, 3}, {2, 4}}, 4, {0, 1, 2}},
        {"not yet given up", {{0, 0}, {2, 1}, {3, 2}}, kHold, {0}},
        {"given up", {{0, 0}, {2, 1}, {3, 2}}, kHold + 1, {0, 2, 3}},
        {"given up, and then too late", {{0, 0}, {2, 1}, {1, kHold + 1}, {3, kHold + 2}}, kHold + 2, {0, 2, 3}},
        // The second gap has waited since the packet after it came.
        {"two gaps", {{0, 0}, {2, 10}, {4, 40}}, kHold + 10, {0, 2}},
        {"a sender that starts again", {{0, 0}, {1, 1}, {5000, 2}, {5001, 3}}, 3, {0, 1, 5000, 5001}},
        {"a sender that starts again behind", {{0, 0}, {2, 1}, {-500, 2}, {-499, 3}}, 3, {0, 2, -500, -499}},
    };
    for (const auto& [name, arrivals, end, expected] : cases) {
        Reordered reordered;
        // Each datagram is read alone, by a reader that found nothing before it.
        for (const auto& arrival : arrivals) {
            reordered.m_reorder.Release(arrival.ms);
            reordered.Put(arrival.offset, arrival.ms);
            reordered.m_reorder.Release(arrival.ms);
        }
        reordered.m_reorder.Release(end);
        EXPECT_EQ(reordered.out, expected) << name;
    }
}

// A reader held up for longer than the hold reads a burst of what came meanwhile, the missing datagram among them.
TEST(RtpReorder, AReaderThatWasHeldUpItselfGivesUpOnlyWhatIsNotAmongTheDatagramsWaiting)
{
    constexpr uint64_t kStalled = 2 * RtpReorder::kMostHoldMs;
    Reordered reordered;
    reordered.Put(0, 0);
    reordered.Put(2, 1);
    reordered.m_reorder.Release(1);
    for (const int offset : {3, 1, 5})
        reordered.Put(offset, kStalled);
    reordered.m_reorder.Release(kStalled);
    EXPECT_EQ(reordered.out, (std::vector<int>{0, 1, 2, 3}));
    reordered.m_reorder.Release(kStalled + RtpReorder::kMostHoldMs);
    EXPECT_EQ(reordered.out, (std::vector<int>{0, 1, 2, 3, 5}));
}

// The server's PLAY reply names the first datagram, which may come after those sent next.
TEST(RtpReorder, WaitsForTheFirstDatagramThatTheSenderNamed)
{
    constexpr uint64_t kHold = RtpReorder::kMostHoldMs;
    const std::tuple<const char*, int, std::vector<Arrival>, std::vector<int>> cases[] = {
        {"overtaken", 0, {{2, 0}, {0, 10}, {3, 20}, {1, 30}}, {0, 1, 2, 3}},
        {"never comes", 0, {{2, 0}, {3, 1}}, {2, 3}},
        {"named wrongly, ahead of the first", 2, {{0, 0}, {1, 1}, {3, 2}}, {0, 1, 3}},
        {"named wrongly, far behind", -4000, {{0, 0}, {1, 1}}, {0, 1}},
    };
    for (const auto& [name, first, arrivals, expected] : cases) {
        Reordered reordered;
        reordered.m_reorder.ExpectFirst(uint16_t(kFirst + first));
        for (const auto& arrival : arrivals)
            reordered.Put(arrival.offset, arrival.ms);
        reordered.m_reorder.Release(arrivals.back().ms + kHold);
        EXPECT_EQ(reordered.out, expected) << name;
    }
}

TEST(RtpReorder, HoldsBrieflyWhileDatagramsComeInOrderAndLongerOnceTheyComeLate)
{
    constexpr uint64_t kLeast = RtpReorder::kLeastHoldMs;
    Reordered reordered;
    RtpReorder& reorder = reordered.m_reorder;
    // The reader looks before the first datagram comes, on a clock that began long before.
    const uint64_t start = 2 * RtpReorder::kLateMemoryMs;
    reorder.Release(start);
    reordered.Put(0, start);
    EXPECT_EQ(reorder.HoldMs(), RtpReorder::kMostHoldMs);

    // After a while in order, a loss costs the least hold.
    const uint64_t quiet = start + RtpReorder::kLateMemoryMs + 1;
    reordered.Put(2, quiet);
    reorder.Release(quiet + kLeast - 1);
    EXPECT_EQ(reordered.out, (std::vector<int>{0}));
    reorder.Release(quiet + kLeast);
    EXPECT_EQ(reordered.out, (std::vector<int>{0, 2}));

    // The one given up comes after all: the hold is twice as long.
    reordered.Put(1, quiet + 60);
    EXPECT_EQ(reorder.HoldMs(), 2 * kLeast);

    // One 90 ms late now takes its place, and asks for half as long again.
    reordered.Put(4, quiet + 100);
    reordered.Put(3, quiet + 190);
    EXPECT_EQ(reordered.out, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(reorder.HoldMs(), 135u);
}

TEST(RtpReorder, PassesOtherSendersAndShortPacketsOnAndHoldsNoMoreThanItsBound)
{
    Reordered reordered;
    reordered.Put(0, 0);
    reordered.Put(2, 0);
    reordered.Put(7, 0, 6);
    ByteWriter shortPacket;
    shortPacket.U8(0x80).U8(96).U16BE(uint16_t(kFirst + 9));
    reordered.m_reorder.Put(shortPacket.View(), 0);
    EXPECT_EQ(reordered.out, (std::vector<int>{0, 7, 9}));

    // A gap that would hold more than a second of a fast stream is given up at once.
    for (int offset = 3; offset < 3000; ++offset)
        reordered.Put(offset, 0);
    EXPECT_GT(reordered.out.size(), 3000u - 1100);
    EXPECT_EQ(reordered.out[3], 2);
}

} // namespace
