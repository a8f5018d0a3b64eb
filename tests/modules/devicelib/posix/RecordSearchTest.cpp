#include "SdkFixture.h"

#include "devicelib/protocol/PackedTime.h"

namespace GX_LIB {
namespace {

constexpr SdkDateTime kStart{2024, 1, 1, 10, 0, 0};
constexpr int kWaitMs = 1000;

SdkDateTime After(int seconds)
{
    return FromSeconds(ToSeconds(kStart) + seconds);
}

class RecordSearch : public SdkFixture {
protected:
    // Recordings of a second on channel 0, at these seconds after kStart.
    void LoginWith(const std::vector<int>& seconds, sim::Options options = {})
    {
        for (const int second : seconds)
            options.recordings.push_back(
                {.start = {2024, 1, 1, 10, 0, second}, .clip = SimClip(kCodecH264), .seconds = 1});
        Login(std::move(options));
    }

    // The seconds at which the recordings found begin, or nullopt when the search failed.
    std::optional<std::vector<int>> Find(int from, int to, int capacity = 80)
    {
        const SdkDateTime start = After(from), end = After(to);
        std::vector<DvrRecordFileInfo> files(static_cast<size_t>(capacity));
        int count = -1;
        if (!SDK_QueryRecordFile(m_handle, 0, 0, &start, &end, files.data(), capacity, &count, kWaitMs))
            return std::nullopt;
        std::vector<int> seconds;
        for (int index = 0; index < count; ++index)
            seconds.push_back(int(ToSeconds(files[size_t(index)].start) - ToSeconds(kStart)));
        return seconds;
    }
};

TEST_F(RecordSearch, ALateAnswerIsDroppedAndTheNextSearchGetsItsOwn)
{
    LoginWith({0, 10, 20});
    m_sim->Change([](sim::Options& options) { options.searchDelay = std::chrono::milliseconds(kWaitMs * 3 / 2); });
    EXPECT_EQ(Find(0, 5), std::nullopt);
    m_sim->Change([](sim::Options& options) { options.searchDelay = {}; });
    EXPECT_EQ(Find(5, 30), (std::vector<int>{10, 20}));
    EXPECT_EQ(Find(0, 30), (std::vector<int>{0, 10, 20}));
    ExpectNoViolations();
}

TEST_F(RecordSearch, AnAnswerSplitOverPacketsIsReadWholeAndLeavesNothingForTheNext)
{
    for (const size_t perPacket : {1, 2, 3}) {
        LoginWith({0, 10, 20, 30, 40}, {.recordsPerPacket = perPacket});
        EXPECT_EQ(Find(0, 60), (std::vector<int>{0, 10, 20, 30, 40})) << perPacket;
        EXPECT_EQ(Find(25, 60), (std::vector<int>{30, 40})) << perPacket;
        EXPECT_EQ(Find(0, 60, 2), (std::vector<int>{0, 10})) << "as many as there is room for";
        EXPECT_EQ(Find(45, 60), std::vector<int>()) << perPacket;
        SDK_Logout(m_handle);
    }
}

} // namespace
} // namespace GX_LIB
