#include "kxbase/KXPacketList.h"

#include <gtest/gtest.h>

namespace {

KXPtr<CPacket> Stamped(int kind, int codec, size_t size)
{
    KXPtr<CPacket> packet = CPacket::Create(kind, codec, std::vector<uint8_t>(size));
    packet->StampNow();
    return packet;
}

TEST(Packet, HeaderEqualsHandWrittenBytes)
{
    const KXPtr<CPacket> packet = CPacket::Create(kFrameKey, kCodecH265, AsBytes("abc"));
    packet->SetTime(CKXTime::FromFields(2024, 3, 5, 14, 7, 9, 999));
    packet->SetFrameRate(100.5f);
    packet->SetWidth(1920);
    packet->SetHeight(1080);
    const std::vector<uint8_t> expected = {0,    0,    1, 0xE1, 3,    0, 0,    0, 0xC9, 0xE1, 0xCA, 0x60,
                                           0xE7, 0xC3, 2, 100,  0x80, 7, 0x38, 4, 'a',  'b',  'c'};
    EXPECT_EQ(AsText(packet->Frame()), AsText(expected));

    const KXPtr<CPacket> copy = CPacket::FromFrame(expected);
    copy->ReplaceTime(CKXTime::FromPacked(1, 8));
    EXPECT_EQ(copy->GetTime(), CKXTime::FromPacked(1, 8));
    EXPECT_EQ(copy->GetFrameRate(), 100.5f);
    EXPECT_FALSE(CPacket::FromFrame(ByteSpan(expected).first(22)));
}

TEST(Packet, CutsFrameRatesToQuarters)
{
    for (const auto& [set, read] : {std::pair{25.f, 25.f}, {29.97f, 29.75f}, {63.3f, 63.25f}, {300.f, 0.f}}) {
        const KXPtr<CPacket> packet = CPacket::Alloc(1);
        packet->SetFrameRate(set);
        EXPECT_EQ(packet->GetFrameRate(), read);
    }
}

TEST(Packet, BuffersAreWholeAlignedKilobytesAndNeverTooSmall)
{
    EXPECT_EQ(CPacket::Alloc(1024)->GetCapacity(), 1024u);
    const KXPtr<CPacket> packet = CPacket::Alloc(1025);
    EXPECT_EQ(packet->GetCapacity(), 2048u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(packet->GetData()) % 1024, 0u);
    packet->SetPayloadLength(UINT32_MAX);
    EXPECT_EQ(packet->Frame().size(), 2048u);
    EXPECT_FALSE(CPacket::Alloc(UINT32_MAX - 1024));

    const KXPtr<CPacket> empty = CPacket::Alloc(0);
    empty->StampNow();
    EXPECT_EQ(empty->GetKind(), 255);
    EXPECT_EQ(empty->GetFrameSize(), 0u);
}

TEST(Packet, IsClassifiedByKindAndCodec)
{
    const struct {
        int kind;
        int codec;
        const char* classes;
    } cases[] = {{1, 16, "key video h264 "},
                 {9, 35, "video h265 nine "},
                 {0, 20, "video h264 bit2 "},
                 {11, 14, "key video picture "},
                 {4, 3, "key picture "},
                 {3, 13, "audio "},
                 {7, 4, "smart "},
                 {0, 10, "smart "},
                 {0, 48, ""}};
    for (const auto& sample : cases) {
        const KXPtr<CPacket> p = Stamped(sample.kind, sample.codec, 0);
        std::string classes;
        for (const auto& [holds, name] : {std::pair{p->IsKeyKind(), "key "},
                                          {p->IsVideoFrame(), "video "},
                                          {p->IsAudioFrame(), "audio "},
                                          {p->IsPictureType(), "picture "},
                                          {p->IsSmartFrame(), "smart "},
                                          {p->IsH264(), "h264 "},
                                          {p->IsH265(), "h265 "},
                                          {p->IsVideoFrameKind9(), "nine "},
                                          {p->GetTypeBit2(), "bit2 "}})
            classes += holds ? name : "";
        EXPECT_EQ(classes, sample.classes);
    }
}

TEST(PacketList, KeepsItsTotalsAndRefusesPacketsWithoutTime)
{
    CKXPacketList list;
    EXPECT_EQ(list.Push(CPacket::Alloc(100)), kBadArgument);
    list.Push(Stamped(kFrameKey, kCodecH264, 1000));
    list.Push(Stamped(kFrameAudio, kCodecG711A, 100), false);
    list.Push(Stamped(kFrameSmart, kCodecSmart, 0));
    EXPECT_EQ(list.GetTotalBytes(), 1160);
    EXPECT_EQ(list.GetVideoCount(), 2);
    EXPECT_TRUE(list.Pop()->IsAudioFrame());
    EXPECT_TRUE(list.Pop(true)->IsSmartFrame());
    EXPECT_EQ(list.GetTotalBytes(), 1020);
    EXPECT_EQ(list.GetVideoCount(), 1);

    CKXPacketListEx pictures;
    pictures.Push(Stamped(kFrameSmart, kCodecSmart, 0));
    EXPECT_EQ(pictures.GetVideoCount(), 0);
}

} // namespace
