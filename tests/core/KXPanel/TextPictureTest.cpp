/*
 * Checks how large a picture is made for its text, which sizes yield none, and the exact bytes of
 * its 16-bit bitmap file.
 */
#include "KXPanel/TextPicture.h"

#include <gmock/gmock.h>

#include <climits>

TEST(TextPicture, HasRoomForItsTextAndRefusesAbsurdSizes)
{
    EXPECT_EQ(TextPicture::For(2, 20)->size, (KXSize{73, 25}));
    for (const int size : {INT_MIN, 0, 100000, INT_MAX})
        EXPECT_FALSE(TextPicture::For(2, size));
}

TEST(TextPicture, IsWrittenBottomUpWithPaddedRowsAndOnlyPureWhiteAndBlackMarked)
{
    const TextPicture picture{{3, 2}, {0xFFFFFFFF, 0xFF000000, 0xC0C0C0, 0xFEFFFF, 0xF80000, 0xC0C0FF}};
    EXPECT_EQ(KX_MeasureBmpTextWidth(picture), 1);

    const std::vector<uint8_t> file = KX_ConvertBmpTo16Bit(picture);
    const std::span bytes(file);
    // A row of three 2-byte pixels is padded from 6 to 8 bytes, so 54 + 2 * 8 = 70.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_THAT(std::vector(bytes.begin(), bytes.begin() + 38),
                testing::ElementsAre('B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0,
                                     0, 1, 0, 16, 0, 0, 0, 0, 0, 12, 0, 0, 0));
    // The second row comes first. 0xFEFFFF is cut to 0x7FFF, as white would be, but pure white
    // also gets the top bit: 0xFFFF.
    EXPECT_THAT(
        std::vector(bytes.begin() + 54, bytes.end()),
        testing::ElementsAre(0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x63, 0, 0, 0xFF, 0xFF, 0x00, 0x80, 0x18, 0x63, 0, 0));
}
