#include "KXNetSDK/stream/ResumePoint.h"

#include <gmock/gmock.h>

namespace {

// Frames named by their payload: "v" for video, "a" for audio, and the tenth of a second at which they stand.
KXPtr<CPacket> Frame(const std::string& name)
{
    const bool isVideo = name[0] == 'v';
    const std::string payload = name;
    const KXPtr<CPacket> frame =
        CPacket::Create(isVideo ? kFramePredicted : kFrameAudio, isVideo ? kCodecH264 : kCodecG711A,
                        ByteSpan(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    CKXTime time = CKXTime::FromFields(2024, 3, 5, 10, 0, 0);
    time.AddMilliseconds(uint32_t(std::stoi(name.substr(1))) * 100);
    frame->SetTime(time);
    return frame;
}

std::vector<std::string> Passed(CResumePoint& point, const std::vector<std::string>& names)
{
    std::vector<std::string> passed;
    for (const std::string& name : names) {
        if (point.Passes(*Frame(name)))
            passed.push_back(name);
    }
    return passed;
}

TEST(ResumePoint, PassesWhatFollowsTheLastFrameOnceAndGivesUpWhenItNeverComes)
{
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> again;
        std::vector<std::string> passed;
    };
    const Case cases[] = {
        {{"v25", "a25", "v26"}, {"v24", "a24", "v25", "a25", "v26", "v27", "a27"}, {"v27", "a27"}},
        {{"v25", "a25", "v26", "a26"}, {"v25", "a25", "v26", "a26", "a27", "v27"}, {"a27", "v27"}},
        {{"v25", "v26"}, {"v2", "v90", "v91"}, {"v90", "v91"}},
        {{}, {"v1", "v2"}, {"v1", "v2"}},
    };
    for (const Case& test : cases) {
        CResumePoint point;
        EXPECT_EQ(Passed(point, test.before), test.before);
        const CKXTime from = point.Arm(false);
        EXPECT_EQ(Passed(point, test.again), test.passed) << test.again.front();
        // A second before the last frame.
        EXPECT_EQ(from.IsSet() ? from.GetSecond() : -1, test.before.empty() ? -1 : 1);
    }
}

TEST(ResumePoint, LooksForTheLastFrameInTheDirectionOfPlay)
{
    struct Case {
        std::vector<std::string> again;
        std::vector<std::string> passed;
    };
    const Case cases[] = {
        // The new play may begin later than the last frame, which it then holds.
        {{"v140", "v90", "v80", "v70"}, {"v70"}},
        // Or earlier, beyond the window: the last frame will not come.
        {{"v20", "v10"}, {"v20", "v10"}},
    };
    for (const Case& test : cases) {
        CResumePoint point;
        Passed(point, {"v90", "v80"});
        const CKXTime from = point.Arm(true);
        EXPECT_EQ(Passed(point, test.again), test.passed) << test.again.front();
        EXPECT_EQ(from.GetSecond(), 9) << "a second after the last frame, as the play goes backward";
    }
}

} // namespace
