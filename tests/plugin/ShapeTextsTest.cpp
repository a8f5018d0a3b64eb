#include "plugin/text/ShapeTexts.h"

#include "support/Geometry.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ShapeTexts, AListHasAsManyItemsAsItsCountWithinTheLimit)
{
    const struct {
        const char* text;
        int count;
        const char* expected;
    } cases[] = {
        {"{100,200},{300,-400}", 3, "3:{{100,200},{300,-400},{0,0}}"},
        {"{1,2}, {3,4}", 2, "2:{{1,2},{0,0}}"},
        {"{1,2},{3,4", 2, "2:{{1,2},{0,0}}"},
        {"{1,99999999999},{3,4},{5,6},{7,8}", INT_MAX, "3:{{1,0},{3,4},{5,6}}"},
        {"{1,2}", -1, "0:{}"},
        {"", 1, "1:{{0,0}}"},
    };
    for (const auto& [text, count, expected] : cases)
        EXPECT_EQ(FormatPointList(ParsePointList(text, count, 3)), expected);
    EXPECT_EQ(FormatRectList(2, ParseRectList("{{1,2,3,4},{5,6,7,8}}", 3, 8)), "2:{{1,2,3,4},{5,6,7,8},{0,0,0,0}}");
}

TEST(ShapeTexts, AMotionGridIsCutToItsMask)
{
    MotionMask expected{};
    expected[0] = {1, 0, 1, 0};
    expected[1] = {0, 1, 0, 1};
    EXPECT_EQ(ParseMotionGrid("{1010},{0101}"), expected);
    EXPECT_EQ(FormatMotionGrid(expected).size(), 1119u);
    EXPECT_EQ(ParseMotionGrid(FormatMotionGrid(expected)), expected);

    std::string oversized;
    for (int row = 0; row < 40; ++row)
        oversized += "{" + std::string(40, '1') + "},";
    for (auto& row : expected)
        row.fill(1);
    EXPECT_EQ(ParseMotionGrid(oversized), expected);

    // 33 x 33, each row with its own pattern: the digits beyond 32 are dropped, not carried into the next row.
    std::string grid;
    for (int row = 0; row < 33; ++row) {
        std::string digits;
        for (int column = 0; column < 33; ++column)
            digits += (row + column) % 3 == 0 ? '1' : '0';
        grid += (row ? ",{" : "{") + digits + "}";
    }
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column)
            expected[row][column] = (row + column) % 3 == 0;
    }
    EXPECT_EQ(ParseMotionGrid(grid), expected);
}
