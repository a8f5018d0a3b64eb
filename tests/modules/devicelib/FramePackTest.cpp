#include "Wire.h"

#include "devicelib/channels/FrameQueue.h"

namespace GX_LIB {
namespace {

using testing::ElementsAre;
using Gate = CFrameQueue::Gate;

const Bytes kNal = {0, 0, 1, 0x65, 0, 0, 0, 1, 0x41, 0, 0};

Bytes Key(const SdkDateTime& time, const std::string& rate = "19")
{
    return Wire("0:000001FD 5:" + rate + " 6:281E", 8) + Word(PackTime(time)) + Word(0xAB00000B) + kNal;
}

Bytes Predicted()
{
    return Wire("0:000001FC 4:0B0000AB", 8) + kNal;
}

Bytes Passed(const std::string& kind)
{
    return Wire("0:000001" + kind + " 4:0B 14:02", 20) + kNal;
}

std::vector<Bytes> Drain(CFrameQueue& queue)
{
    std::vector<Bytes> frames;
    for (; queue.Front(); queue.Pop())
        frames.push_back(Copy(FrameBytes(queue.Front())));
    return frames;
}

std::vector<Bytes> Pack(const std::vector<Bytes>& pieces, Gate gate = Gate::Live,
                        std::optional<DvrPackedTime> gateTime = {})
{
    const QuietOutput quiet;
    CFrameQueue queue(gate, gateTime);
    for (const Bytes& piece : pieces)
        queue.Feed(piece);
    return Drain(queue);
}

std::pair<SdkDateTime, int> TimeOf(const Bytes& frame)
{
    return {UnpackTime(FieldView(frame).U32(8)), FieldView(frame).U16(12)};
}

constexpr SdkDateTime kNoon{2024, 3, 5, 12, 0, 0};

TEST(FramePack, DeviceFramesGetTheSystemHeader)
{
    const auto frames = Pack({Key(kNoon) + Predicted() + Wire("0:000001F0 4:0E020100 8:D5", 9) +
                              Wire("0:000001F0 4:1F08", 8) + Wire("0:000001FA", 8) + Wire("0:000001FE 5:E0", 16)});
    EXPECT_THAT(frames, ElementsAre(Wire("0:000001E1 4:0B 8:00C0CA60 14:0164 16:4001F000", 20) + kNal,
                                    Wire("0:000001E0 4:0B 8:00C0CA60 12:28 14:0164 16:4001F000", 20) + kNal,
                                    Wire("0:000001E3 4:01 8:00C0CA60 12:28 14:0401 16:401F 20:D5", 21),
                                    Wire("0:000001E3 8:00C0CA60 12:28 14:0802 16:44AC", 20),
                                    Wire("0:000001E0 8:00C0CA60 12:50 14:0364 16:4001F000", 20),
                                    Wire("0:000001E1 8:00C0CA60 12:78 14:03", 20)));
}

TEST(FramePack, NoPairOfCutsChangesTheFrames)
{
    for (const Bytes& stream :
         {Bytes{0, 0} + Key(kNoon) + Predicted() + Predicted(), Passed("E1") + Passed("E0") + Passed("E3")}) {
        const std::vector<Bytes> whole = Pack({stream});
        ASSERT_EQ(whole.size(), 3u);
        const QuietOutput quiet;
        const FieldView bytes(stream);
        size_t changed = 0;
        for (size_t first = 0; first < stream.size(); ++first) {
            for (size_t second = first; second < stream.size(); ++second) {
                CFrameQueue queue(Gate::Live);
                for (ByteSpan piece : {bytes.Slice(0, first), bytes.Slice(first, second - first), bytes.Slice(second)})
                    queue.Feed(Copy(piece));
                changed += Drain(queue) != whole;
            }
        }
        EXPECT_EQ(changed, 0u);
    }
}

TEST(FramePack, LostBytesCloseTheGateUntilAKeyFrame)
{
    const Bytes key = Passed("E1"), next = Passed("E0");
    EXPECT_THAT(Pack({next + key + next + Bytes{7} + next + key}), ElementsAre(key, next, key));
    EXPECT_THAT(Pack({key + Wire("0:000001E0 4:00000001", 20) + key, next, key}), ElementsAre(key, key)) << "too long";
    EXPECT_THAT(Pack({Bytes(key.begin(), key.end() - 1), key}), ElementsAre(key)) << "the device gave a frame up";
    for (const char* kind : {"E4", "EB"}) {
        EXPECT_EQ(Pack({Passed(kind)}, Gate::Live).size(), 1u);
        EXPECT_EQ(Pack({Passed(kind)}, Gate::Download).size(), 0u);
    }

    CFrameQueue queue(Gate::Live);
    queue.Feed(key + Bytes(next.begin(), next.end() - 5));
    queue.DropUnfinished();
    queue.Feed(Bytes(5, 9) + next + key);
    EXPECT_THAT(Drain(queue), ElementsAre(key, key));
}

TEST(FramePack, TheClockRunsByTheRateFromTheFirstKeyFrame)
{
    std::vector<Bytes> pieces(30, Predicted());
    pieces.push_back(Key({2023, 12, 31, 23, 59, 59}, "1E"));
    pieces.insert(pieces.end(), 30, Predicted());
    pieces.push_back(Key(kNoon));
    const auto frames = Pack(pieces);
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(TimeOf(frames[30]), std::pair(SdkDateTime{2023, 12, 31, 23, 59, 59}, 990));
    EXPECT_EQ(TimeOf(frames[31]), std::pair(SdkDateTime{2024, 1, 1, 0, 0, 0}, 23));
}

TEST(FramePack, APlaybackSetsTheClockOnceMoreAtItsStart)
{
    const auto at = [](int second) { return SdkDateTime{2024, 3, 5, 12, 0, second}; };
    std::vector<std::pair<SdkDateTime, int>> times;
    for (const Bytes& frame : Pack({Key(at(1)), Key(at(3)), Key(at(5)), Key(at(9))}, Gate::Download, PackTime(at(4))))
        times.push_back(TimeOf(frame));
    EXPECT_THAT(times,
                ElementsAre(std::pair(at(1), 0), std::pair(at(1), 40), std::pair(at(5), 0), std::pair(at(5), 40)));
}

} // namespace
} // namespace GX_LIB
