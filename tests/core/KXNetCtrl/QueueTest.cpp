#include "KXNetCtrl/NETBitRate.h"
#include "KXNetCtrl/NETDataQueue.h"
#include "KXNetCtrl/NetStreamQueue.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/Packets.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Numbers = std::vector<int>;

// The frames' rate is 25 a second; at double speed they leave half as far apart.
constexpr int kFrameRate = 25;
constexpr int kFrameMs = 1000 / kFrameRate;
constexpr int kCatchUpFrameMs = kFrameMs / 2;

// A stream is written as letters: I key, M marked key, N kind 9, k a device's key frame, P predicted, d droppable,
// s smart, J and K the two sorts of JPEG frame. Each packet carries its number as its width.
KXPtr<CPacket> Frame(char letter, int number, int timeMs)
{
    static const std::map<char, std::pair<int, int>> kinds = {
        {'I', {kFrameKey, kCodecH264}},
        {'M', {kFrameKey, 20}},
        {'N', {kFrameDevice9, 20}},
        {'k', {kFrameDeviceKey, kCodecH264}},
        {'P', {kFramePredicted, kCodecH264}},
        {'d', {kFrameDevice10, kCodecH264}},
        {'s', {kFrameSmart, kCodecSmart}},
        {'J', {kFramePicture, kCodecJpeg}},
        {'K', {kFrameDeviceKey, kCodecMjpeg}},
    };
    const uint8_t payload[4] = {};
    KXPtr<CPacket> packet = CPacket::Create(kinds.at(letter).first, kinds.at(letter).second, payload);
    CKXTime time = test::ClipStart();
    time.AddMilliseconds(uint32_t(timeMs));
    packet->SetTime(time);
    packet->SetFrameRate(kFrameRate);
    packet->SetWidth(number);
    return packet;
}

std::unique_ptr<INETDataQueue> Queue(int kind)
{
    std::unique_ptr<INETDataQueue> queue;
    KX_CreateDataQueue(queue, kind);
    return queue;
}

template <class AnyQueue>
void Feed(AnyQueue& queue, const std::string& letters, int first = 0)
{
    for (const char letter : letters) {
        queue.Put(Frame(letter, first, first * kFrameMs).Get());
        ++first;
    }
}

// All that leaves when time is no object.
template <class AnyQueue>
test::Packets DrainPackets(AnyQueue& queue)
{
    test::Packets packets;
    for (KXPtr<CPacket> packet; os::AdvanceClock(1000), queue.Get(packet) == kOk;)
        packets.push_back(packet);
    return packets;
}

template <class AnyQueue>
Numbers Drain(AnyQueue& queue)
{
    Numbers numbers;
    for (const KXPtr<CPacket>& packet : DrainPackets(queue))
        numbers.push_back(packet->GetWidth());
    return numbers;
}

// From the first to the last of each pair.
Numbers Spans(std::initializer_list<std::pair<int, int>> spans)
{
    Numbers numbers;
    for (const auto& [first, last] : spans) {
        for (int number = first; number <= last; ++number)
            numbers.push_back(number);
    }
    return numbers;
}

std::string Times(int count, const std::string& letters)
{
    std::string text;
    while (count-- > 0)
        text += letters;
    return text;
}

} // namespace

TEST(ReceiveQueue, KeepsAndDropsByItsKindWhenTheDecoderStalls)
{
    const struct {
        const char* what;
        int kind;
        std::string stream;
        Numbers left;
    } cases[] = {
        {"nothing before a key frame", kQueuePaced, "PsNIsP", {3, 4, 5}},
        {"all of a long group", kQueuePaced, "I" + Times(49, "P"), Spans({{0, 49}})},
        {"two groups at most", kQueuePaced, "IPPIPPIPP", Spans({{3, 8}})},
        {"droppable frames of the older group go", kQueuePaced, "IdPdIdP", {0, 2, 4, 5, 6}},
        {"a marked key frame outlasts the kind-9 groups", kQueuePaced, "MPNPNPNP", {0, 1, 6, 7}},
        {"the rest of a group goes beyond 30", kQueueRealTime, "I" + Times(39, "P") + "IPP",
         Spans({{0, 30}, {40, 42}})},
        {"droppable frames go first",
         kQueueRealTime,
         "I" + Times(12, "Pd"),
         {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23}},
        {"no P frame is lost on a weak link", kQueueWeakLink, "I" + Times(33, "P"), Spans({{0, 33}})},
        {"nor a device's key frame", kQueueWeakLink, "I" + Times(12, "PkP"), Spans({{0, 36}})},
        {"which elsewhere is bounded", kQueuePaced, "I" + Times(12, "PkP"), Spans({{0, 31}, {33, 34}, {36, 36}})},
        {"pictures are bounded", kQueuePaced, Times(35, "J"), {32, 33, 34}},
        {"pictures that count as video too", kQueueRealTime, Times(35, "K"), {32, 33, 34}},
        {"pictures on a weak link", kQueueWeakLink, Times(35, "J"), {32, 33, 34}},
        {"nothing until a list is full", kQueueDelay, "I" + Times(19, "P"), {}},
        {"then that list", kQueueDelay, "I" + Times(20, "P"), Spans({{0, 19}})},
        {"delayed pictures", kQueueDelay, Times(500, "J"), Spans({{0, 39}})},
        {"delayed pictures that count as video", kQueueDelay, Times(21, "K"), Spans({{0, 19}})},
        {"two frames stay before a key frame", kQueueNormal, "IPPPPIP", {0, 1, 5, 6}},
        {"a backlog restarts at a key frame", kQueueNormal, "I" + Times(35, "P") + "IP", {36, 37}},
    };
    for (const auto& c : cases) {
        const auto queue = Queue(c.kind);
        Feed(*queue, c.stream);
        EXPECT_EQ(queue->IsStarved(), c.left.empty()) << c.what;
        EXPECT_EQ(Drain(*queue), c.left) << c.what;
        EXPECT_TRUE(queue->IsStarved()) << c.what;
    }

    std::unique_ptr<INETDataQueue> queue = Queue(kQueuePaced);
    EXPECT_EQ(queue->Put(nullptr), kBadArgument);
    EXPECT_EQ(KX_CreateDataQueue(queue, 5), kNotSupported);
    EXPECT_FALSE(queue);
}

TEST(ReceiveQueue, TheDelayQueueThrowsAwayItsFullFillingListOnlyAtAKeyFrame)
{
    const auto queue = Queue(kQueueDelay);
    queue->SetDelay(2);
    Feed(*queue, "IPPPPPPP");
    EXPECT_EQ(queue->GetCount(true), 8);
    // With all three lists held, the group that is still arriving goes: 4, 5, 6 and 7.
    Feed(*queue, "I", 8);
    EXPECT_EQ(queue->GetCount(true), 5);
    EXPECT_EQ(Drain(*queue), Spans({{0, 3}}));
    Feed(*queue, "PP", 9);
    EXPECT_EQ(Drain(*queue), (Numbers{8, 9}));
}

TEST(ReceiveQueue, WhatIsLeftAfterDroppingDecodesToTheOriginalPictures)
{
    const std::string clip =
        test::Clip("-f lavfi -i testsrc2=s=160x120:r=25:d=8 -c:v libx264 -g 50 -sc_threshold 0 -bf 0", "h264");
    const test::Packets packets = test::VideoPackets(clip);
    const std::vector<std::string> original = test::FrameMd5(clip);

    for (int kind = kQueueRealTime; kind <= kQueueNormal; ++kind) {
        const auto queue = Queue(kind);
        test::Packets left;
        for (size_t i = 0; i < packets.size(); ++i) {
            queue->Put(packets[i].Get());
            // A decoder that is far too slow.
            os::AdvanceClock(kFrameMs);
            if (KXPtr<CPacket> packet; i % 5 == 0 && queue->Get(packet) == kOk)
                left.push_back(packet);
        }
        for (const KXPtr<CPacket>& packet : DrainPackets(*queue))
            left.push_back(packet);
        EXPECT_LT(left.size(), packets.size()) << kind;
        EXPECT_GT(left.size(), 20u) << kind;

        std::vector<std::string> expected;
        for (const KXPtr<CPacket>& packet : left)
            expected.push_back(
                original.at(size_t(std::find(packets.begin(), packets.end(), packet) - packets.begin())));
        const test::TempFolder folder;
        test::WriteText(folder.Path("left.h264"), test::Payloads(left));
        EXPECT_EQ(test::FrameMd5(folder.Path("left.h264")), expected) << kind;
    }
}

TEST(ReceiveQueue, HandsFramesOutAtThePaceOfItsKind)
{
    // The delay queue's estimate divides by the frames, and not by the gaps between them. The paced queue is 800 ms
    // behind from the start, and catches up at double speed.
    for (const auto& [kind, interval] : std::map<int, int>{
             {kQueueRealTime, 0}, {kQueuePaced, 20}, {kQueueDelay, 38}, {kQueueWeakLink, 0}, {kQueueNormal, 40}}) {
        const auto queue = Queue(kind);
        Feed(*queue, "I" + Times(20, "P"));

        // Real time passes too, so a frame may need fewer steps than its due time, but it never leaves before that.
        const uint64_t start = KX_GetTickMs();
        int steps = 0;
        for (int number = 0; number < 20; ++number) {
            KXPtr<CPacket> packet;
            for (; queue->Get(packet) != kOk; os::AdvanceClock(1))
                ASSERT_LE(++steps, number * (interval + 1)) << kind;
            EXPECT_GE(KX_GetTickMs() - start, uint64_t(number * interval)) << kind;
            os::AdvanceClock(1);
        }
    }
}

TEST(ReceiveQueue, PacingNeitherWaitsOutABreakNorAddsUpLateness)
{
    const auto queue = Queue(kQueuePaced);
    KXPtr<CPacket> packet;
    for (const int timeMs : {5000, 60'000, 1000}) {
        queue->Put(Frame(timeMs == 5000 ? 'I' : 'P', 0, timeMs).Get());
        os::AdvanceClock(1);
        EXPECT_EQ(queue->Get(packet), kOk) << timeMs;
    }

    os::AdvanceClock(900);
    for (const auto& [letter, timeMs] : {std::pair{'I', 1400}, {'P', 1800}}) {
        queue->Put(Frame(letter, 0, timeMs).Get());
        os::AdvanceClock(1);
        EXPECT_EQ(queue->Get(packet), kOk) << timeMs;
    }
}

// What a frame may leave before or after its moment, by a clock that only the test moves.
constexpr int kSlipMs = 5;

// The milliseconds after the first at which each frame leaves, stepping the clock by 1 ms.
std::vector<int> Departures(INETDataQueue& queue, int frames)
{
    std::vector<int> departures;
    const uint64_t start = KX_GetTickMs();
    for (KXPtr<CPacket> packet; int(departures.size()) < frames; os::AdvanceClock(1)) {
        if (queue.Get(packet) == kOk)
            departures.push_back(int(KX_GetTickMs() - start));
    }
    return departures;
}

// Frames held back a moment on the way leave at their pace; a stall's worth leaves at double speed until none waits,
// and then the pace is theirs again.
TEST(ReceiveQueue, PacedFramesThatFellBehindCatchUp)
{
    const os::StillClock clock;
    for (const auto& [held, interval] : {std::pair{9, kFrameMs}, {50, kCatchUpFrameMs}}) {
        const auto queue = Queue(kQueuePaced);
        Feed(*queue, "I" + std::string(size_t(held), 'P'));
        const std::vector<int> departures = Departures(*queue, held + 1);
        EXPECT_NEAR(departures[held / 2], held / 2 * interval, kSlipMs) << held;
        // The last is on time, and goes at once.
        EXPECT_NEAR(departures.back(), held * interval, interval) << held;

        // Then at the pace of the frames again.
        Feed(*queue, "PP", held + 1);
        const std::vector<int> next = Departures(*queue, 2);
        EXPECT_NEAR(next[1] - next[0], kFrameMs, kSlipMs) << held;
    }
}

// A camera's frames as they come, one a frame's time apart, beside sound that plays the given milliseconds behind them,
// or none: the milliseconds after the first frame came at which each leaves.
std::vector<int> DeparturesBesideSound(const std::function<std::optional<int>(int elapsed)>& soundLagMs, int frames)
{
    const auto queue = Queue(kQueuePaced);
    std::vector<int> departures;
    const uint64_t start = KX_GetTickMs();
    for (int put = 0; int(departures.size()) < frames; os::AdvanceClock(1)) {
        const auto elapsed = int(KX_GetTickMs() - start);
        for (; put < frames && put * kFrameMs <= elapsed; ++put)
            queue->Put(Frame(put % 50 ? 'P' : 'I', put, put * kFrameMs).Get());
        std::optional<CKXTime> sound;
        if (const std::optional<int> lag = soundLagMs(elapsed)) {
            sound = test::ClipStart();
            sound->AddMilliseconds(uint32_t(std::max(elapsed - *lag, 0)));
            sound->SubMilliseconds(uint32_t(std::max(*lag - elapsed, 0)));
        }
        queue->FollowSound(sound);
        for (KXPtr<CPacket> packet; queue->Get(packet) == kOk;)
            departures.push_back(elapsed);
    }
    return departures;
}

// The picture of the moment that the sound plays leaves with it; one that fell behind the sound catches up at double
// speed. Sound too far from the picture to be its own, or none, leaves the frames to their own pace.
TEST(ReceiveQueue, PacedFramesKeepToTheSoundThatPlays)
{
    const os::StillClock clock;
    constexpr int kLateMs = 30;
    constexpr int kCatchingUp = -1; // no sooner than half a frame's time after the frame before
    struct Case {
        const char* name;
        std::function<std::optional<int>(int elapsed)> soundLagMs;
        // When frame n is due.
        std::function<int(int n)> dueMs;
    };
    const Case cases[] = {
        {"no sound", [](int) { return std::optional<int>(); }, [](int n) { return kFrameMs * n; }},
        {"sound 200 ms behind", [](int) { return 200; }, [](int n) { return kFrameMs * n + 200; }},
        {"sound 300 ms ahead", [](int) { return -300; }, [](int n) { return kFrameMs * n; }},
        {"sound further behind than any of a picture", [](int) { return 1500; }, [](int n) { return kFrameMs * n; }},
        {"sound that skips 500 ms ahead at 2 s", [](int elapsed) { return elapsed < 2000 ? 600 : 100; },
         [](int n) { return n < 35   ? kFrameMs * n + 600
                            : n < 65 ? kCatchingUp
                                     : kFrameMs * n + 100; }},
    };
    for (const Case& each : cases) {
        const std::vector<int> departures = DeparturesBesideSound(each.soundLagMs, 100);
        for (size_t n = 0; n < departures.size(); ++n) {
            SCOPED_TRACE(std::string(each.name) + ", frame " + std::to_string(n));
            if (const int due = each.dueMs(int(n)); due != kCatchingUp) {
                ASSERT_GE(departures[n], due - kSlipMs);
                ASSERT_LE(departures[n], due + kLateMs);
            } else {
                ASSERT_GE(departures[n] - departures[n - 1], kCatchUpFrameMs - kSlipMs);
            }
        }
    }
}

TEST(ReceiveQueue, RestartsWithTheLastKeyFrameUnlessCleared)
{
    const auto queue = Queue(kQueuePaced);
    Feed(*queue, "IP");
    queue->SetRun(false);
    Feed(*queue, "PIP", 2);
    EXPECT_EQ(Drain(*queue), Numbers{});
    queue->SetRun(true);
    Feed(*queue, "PIP", 5);
    EXPECT_EQ(Drain(*queue), (Numbers{3, 6, 7}));

    queue->Clear();
    queue->SetRun(false);
    queue->SetRun(true);
    EXPECT_EQ(Drain(*queue), Numbers{});

    queue->SetRun(false);
    Feed(*queue, Times(1000, "J"));
    EXPECT_LE(queue->GetCount(false), 31);
}

TEST(ReceiveQueue, WeakLinkThinsDroppableFramesByLevelAndScoresItsBacklog)
{
    const Numbers left[] = {Spans({{0, 8}}), {0, 1, 2, 4, 5, 6, 8}, {0, 2, 4, 6, 8}, {0, 4, 8}};
    const int scores[] = {30, 50, 50, 55};
    for (int level = 0; level <= 3; ++level) {
        const auto queue = Queue(kQueueWeakLink);
        queue->SetDropLevel(level);
        EXPECT_EQ(queue->GetQState(), kFailed);
        Feed(*queue, "IdddPdddP");
        EXPECT_EQ(queue->GetQState(), scores[level]);
        EXPECT_EQ(Drain(*queue), left[level]);
    }
}

TEST(ReaderQueue, ThinsOnlyAfterTheConsumerHasFallenBehind)
{
    const std::string group = "I" + Times(9, "P");
    CKXNetStreamQueue queue;
    EXPECT_EQ(queue.Put(Frame('P', 0, 0).Get()), kFailed);
    for (int first = 0; first < 30; first += 10) {
        Feed(queue, group, first);
        EXPECT_EQ(Drain(queue), Spans({{first, first + 9}}));
    }

    // The first group is never taken, so the third gets five P frames.
    Feed(queue, Times(3, group), 30);
    EXPECT_EQ(queue.Put(Frame('P', 60, 0).Get()), kOk);
    EXPECT_EQ(Drain(queue), Spans({{40, 55}}));
    // Having caught up does not let in frames that refer to the lost ones.
    Feed(queue, "PP", 61);
    EXPECT_EQ(Drain(queue), Numbers{});

    queue.SetRun(false);
    EXPECT_EQ(queue.Put(Frame('I', 0, 0).Get()), kFailed);
}

TEST(BitRate, CountsBitsOverItsWindow)
{
    CNETBitRate meter(100, 5000);
    EXPECT_EQ(meter.GetBitRate(), 0u);
    meter.AddBytes(50'000'000);
    os::AdvanceClock(5001);

    const uint64_t start = KX_GetTickMs();
    for (int i = 0; i < 10; ++i) {
        meter.AddBytes(100'000);
        os::AdvanceClock(100);
    }
    const uint32_t rate = meter.GetBitRate();
    EXPECT_LE(rate, 8'000'000u);
    EXPECT_GE(rate, 8'000'000'000 / (KX_GetTickMs() - start));

    os::AdvanceClock(6000);
    EXPECT_GT(meter.GetBitRate(), 0u);
    EXPECT_EQ(meter.GetBitRate(), 0u);
}
