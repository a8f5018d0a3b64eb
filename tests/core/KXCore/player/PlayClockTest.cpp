#include "KXCore/player/MRVFramePacer.h"
#include "KXCore/player/MRVGroupCore.h"
#include "KXCore/player/MRVPlayClock.h"
#include "core/KXCore/Fakes.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

constexpr int kStartMs = 100'000;

uint64_t Tick(int milliseconds)
{
    return 1'000'000 + uint64_t(milliseconds) * 1000;
}

} // namespace

TEST(PlayClock, RunsAtItsSpeedAndIsPulledTowardsTheSlowestPlayer)
{
    const struct {
        const char* what;
        int speed, direction;
        bool paused;
        int now, playerAt, shownAt, expected;
    } cases[] = {
        {"normal", 1, kPlayForward, false, 400, 0, 0, 400},
        {"fast", 4, kPlayForward, false, 400, 0, 0, 1600},
        {"slow", -2, kPlayForward, false, 400, 0, 0, 200},
        {"backward", 2, kPlayBackward, false, 400, 0, 0, -800},
        {"paused", 1, kPlayForward, true, 400, 120, 0, 120},
        {"a small lead stays", 1, kPlayForward, false, 600, 495, 600, 600},
        {"half of a lead goes", 1, kPlayForward, false, 600, -1000, 600, -250},
        {"half of a lead goes backward", 1, kPlayBackward, false, 600, 1000, 600, 250},
        {"a hopeless lead goes", 1, kPlayForward, false, 600, -2000, 600, -2000},
        {"it catches up", 1, kPlayForward, false, 600, 900, 560, 940},
        {"slow play is not hurried between two frames", -4, kPlayForward, false, 600, 100, 500, 150},
    };
    for (const auto& c : cases) {
        MRVPlayClock clock;
        clock.SetSpeed(c.speed);
        clock.SetDirection(c.direction);
        clock.Set(ClipTime(kStartMs), Tick(0));
        const MRVPlayPosition player{ClipTime(kStartMs + c.playerAt), Tick(c.shownAt)};
        if (c.now > 500)
            clock.Advance(player, false, Tick(500));
        clock.Advance(player, c.paused, Tick(c.now));
        EXPECT_EQ(CKXTime::DiffMilliseconds(clock.GetTime(), ClipTime(kStartMs)), c.expected) << c.what;
    }
}

TEST(PlayClock, HoldsNoFrameBackWithoutAPlayerToFollow)
{
    MRVPlayClock clock;
    clock.Set(ClipTime(1000), Tick(0));
    EXPECT_TRUE(clock.IsAhead(ClipTime(1001), true));
    EXPECT_FALSE(clock.IsAhead(ClipTime(1000), true));
    EXPECT_TRUE(clock.IsAhead(ClipTime(999), false));
    clock.Advance({}, false, Tick(5));
    EXPECT_FALSE(clock.IsAhead(ClipTime(1001), true));
}

// The group's pass gathers the players' positions and then moves the clock by them: positions gathered before a seek
// of every player ended are of before it. Paused, a pass sets the clock to the slowest position that it gathered.
TEST(GroupClock, APassThatGatheredBeforeASeekEndedLeavesTheClockWhereTheSeekPutIt)
{
    MRVGroupCore group(1);
    group.SetFlag(kPlayerSynchronised);
    group.SetFlag(kPlayerPaused);
    const MRVPlayPosition before{ClipTime(5000), Tick(0)};
    const CKXTime target = ClipTime(25'000);

    const uint64_t beforeTheSeek = group.PassTicket();
    group.BeginSeek(target);
    const uint64_t duringTheSeek = group.PassTicket();
    group.Advance(before, duringTheSeek);
    EXPECT_TRUE(group.IsAhead(ClipTime(0), true)) << "every frame waits during the seek";
    group.EndSeek(target, {});
    for (const uint64_t ticket : {beforeTheSeek, duringTheSeek})
        group.Advance(before, ticket);
    EXPECT_FALSE(group.IsAhead(target, true));
    EXPECT_TRUE(group.IsAhead(ClipTime(25'001), true));

    // The next pass follows the players again.
    group.Advance(before, group.PassTicket());
    EXPECT_TRUE(group.IsAhead(ClipTime(5001), true));
}

TEST(FramePacer, KeepsTheRecordedPaceAtEverySpeedAndSkipsGapsInLocalFiles)
{
    const Packets packets = NumberedPackets(76);
    // An hour without recording before frame 50.
    for (const int number : Span(50, 75))
        packets[number]->ReplaceTime(ClipTime(3'600'000 + number * 40));

    for (const auto& [speed, intervalUs] : {std::pair{1, 40'000u}, {0, 40'000u}, {4, 10'000u}, {-2, 80'000u}}) {
        MRVFramePacer pacer;
        uint64_t now = Tick(0);
        for (const KXPtr<CPacket>& frame : packets) {
            const uint64_t wait = pacer.TimeUntilDue(*frame, speed, now);
            ASSERT_EQ(wait, frame == packets[0] ? 0 : intervalUs) << speed;
            pacer.OnShown(*frame, true, now += wait);
        }
    }
}
