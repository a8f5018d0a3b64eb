#include "KXMedia/KXFrame.h"

#include <gtest/gtest.h>

namespace {

TEST(Picture, LaysOutItsPlanesAndKeepsThemForTheSameShape)
{
    const auto picture = CKXPacketPIC::Create(641, 481, KXPixelFormat::I420, 672);
    EXPECT_EQ(picture->GetPlane(kPlaneY).rows, 481);
    EXPECT_EQ(picture->GetPlane(kPlaneY).stride, 672);
    EXPECT_EQ(picture->GetPlane(kPlaneU).rows, 240);
    EXPECT_EQ(picture->GetPlane(kPlaneU).rowBytes, 336);
    EXPECT_FALSE(picture->GetRow(kPlaneY, 481));

    *picture->GetRow(kPlaneY, 480) = 7;
    EXPECT_EQ(picture->Alloc(641, 481, KXPixelFormat::I420), kOk);
    EXPECT_EQ(*picture->GetRow(kPlaneY, 480), 7);

    EXPECT_EQ(picture->Alloc(2, 1, KXPixelFormat::Rgb24), kOk);
    const uint8_t twoRows[12] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(picture->CopyPlane(0, twoRows, 6, 2), kOk);
    EXPECT_EQ(picture->GetRow(0, 0)[5], 6);
    EXPECT_EQ(picture->CopyPlane(kPlaneU, twoRows, 6, 1), kBadArgument);

    EXPECT_FALSE(CKXPacketPIC::Create(8, 8, KXPixelFormat::None));
    EXPECT_FALSE(CKXPacketPIC::Create(65535, 65535, KXPixelFormat::Rgb32));
}

TEST(Picture, AnOddSizeHasItsSpareChromaRowAndColumn)
{
    const std::vector<uint8_t> y(9), v = {1, 2, 3, 4}, u = {5, 6, 7, 8};
    const KXPlanes planes{KXPixelFormat::I420, {y.data(), v.data(), u.data()}, {3, 2, 2}, 3, 3};
    CKXFrame frame;
    ASSERT_EQ(frame.SetPictureI420(&planes), kOk);
    const KXPlanes copy = frame.picture->Planes();
    EXPECT_EQ(frame.picture->GetPlane(kPlaneV).rows, 1);
    EXPECT_EQ(copy.data[kPlaneV][copy.strides[kPlaneV] + 1], 4);
    EXPECT_EQ(copy.data[kPlaneU][copy.strides[kPlaneU] + 1], 8);

    EXPECT_EQ(frame.SetPictureI420(nullptr), kBadArgument);
    EXPECT_FALSE(frame.picture);
}

} // namespace
