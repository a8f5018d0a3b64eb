/*
 * Checks that a smart overlay still has its point after packets that bring no shapes, or no packet
 * at all, and that it refuses a packet of another codec.
 */
#include "KXMedia/KXModule.h"
#include "KXMedia/KXShow.h"
#include "KXShow/win/ShowModule.h"
#include "support/Geometry.h"
#include "support/SmartPackets.h"

#include <gtest/gtest.h>

using namespace test::smart;

TEST(SmartOverlay, KeepsItsPointWhenTheShapesGoAndRefusesOtherPackets)
{
    KXModuleOps module;
    KXShow_GetModuleOps(&module);
    const auto overlay = KXCast<IKXShowDrawOSD>(module.createInterface("ikxshowdrawosd", nullptr));
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->HasPoint());

    // The fields take 4, 2 and 2 bytes; the last two are the x and y read back below.
    const std::string item = Padded(Number(0, 4) + Number(1234, 2) + Number(567, 2), 32);
    EXPECT_EQ(overlay->SetSmartPacket(Packet({Section(22, {item, Padded("", 32)})}).Get()), kOk);
    EXPECT_EQ(overlay->SetSmartPacket(Packet({}).Get()), kOk);
    EXPECT_EQ(overlay->SetSmartPacket(nullptr), kOk);
    EXPECT_EQ(overlay->SetSmartPacket(CPacket::Create(kFrameKey, kCodecH264, AsBytes(item)).Get()), kFailed);

    KXPoint point;
    EXPECT_TRUE(overlay->HasPoint());
    overlay->GetPoint(point);
    EXPECT_EQ(point, (KXPoint{1234, 567}));
}
