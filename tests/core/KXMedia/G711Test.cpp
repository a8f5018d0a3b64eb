#include "KXMedia/KXG711.h"

#include "support/Process.h"

#include <array>
#include <gtest/gtest.h>
#include <numeric>

namespace {

const struct {
    const char* format;
    decltype(&KX_G711AlawExpand) expand;
    decltype(&KX_G711AlawCompress) compress;
    uint8_t silence;
} kLaws[] = {{"alaw", KX_G711AlawExpand, KX_G711AlawCompress, 0xD5},
             {"mulaw", KX_G711UlawExpand, KX_G711UlawCompress, 0xFF}};

TEST(G711, ExpandsEveryByteAsFfmpegDoes)
{
    std::array<uint8_t, 256> bytes;
    std::iota(bytes.begin(), bytes.end(), 0);
    const test::TempFolder folder;
    test::WriteBytes(folder.Path("bytes"), bytes);
    for (const auto& law : kLaws) {
        std::array<int16_t, 256> samples;
        ASSERT_EQ(law.expand(bytes.data(), 256, samples.data()), 256);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(samples.data()), sizeof(samples)),
            test::Run(std::string("ffmpeg -v error -f ") + law.format + " -i " + folder.Path("bytes") + " -f s16le -"));
    }
}

TEST(G711, CompressesEverySampleToAStepNearIt)
{
    for (const auto& law : kLaws) {
        for (int value = INT16_MIN; value <= INT16_MAX; ++value) {
            auto sample = int16_t(value);
            uint8_t byte = 0;
            law.compress(&sample, 1, &byte);
            law.expand(&byte, 1, &sample);
            ASSERT_NEAR(sample, value, 8 + std::abs(value) / 32) << law.format;
            if (value == 0) {
                EXPECT_EQ(byte, law.silence);
            }
        }
    }
}

} // namespace
