#include "kxbase/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

const std::vector<uint8_t> kBytes = {0x02, 0x01, 0x01, 0x02, 0x03, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 0};

TEST(Bytes, AreWrittenAndReadInBothOrders)
{
    EXPECT_EQ(ByteWriter().U16(0x0102).U24BE(0x010203).I32(-2).Text("ab", 4).Take(), kBytes);

    ByteReader in(kBytes);
    EXPECT_EQ(in.U16(), 0x0102);
    EXPECT_EQ(in.U24BE(), 0x010203u);
    EXPECT_EQ(in.I32(), -2);
    EXPECT_EQ(in.Text(4), "ab");
    EXPECT_TRUE(in.Ok() && in.AtEnd());
}

TEST(Bytes, AReaderThatPassedTheEndStaysFailed)
{
    ByteReader in(kBytes);
    EXPECT_EQ(in.Seek(10).U32(), 0u);
    EXPECT_EQ(in.Seek(0).U8(), 0);
    EXPECT_FALSE(in.Ok());
    EXPECT_FALSE(ByteReader(kBytes).Skip(1).Sub(SIZE_MAX).Ok());
}

TEST(Bytes, AFixedTargetIsNeverOverrun)
{
    std::vector<uint8_t> target = {9, 9, 9};
    ByteWriter out(target);
    out.Seek(1).U8(1).U16(0xFFFF).U8(2);
    EXPECT_FALSE(out.Ok());
    EXPECT_EQ(target, (std::vector<uint8_t>{9, 1, 9}));
}

} // namespace
