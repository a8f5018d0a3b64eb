/*
 * Builds smart packets in memory, has IKXSmartFrame::Create parse them and checks what can then be
 * read back. Patched falsifies a number in bytes that are already built, to show how far damage
 * reaches. The last tests turn to geometry: rectangles scaled to the frame picture, and cuts made
 * from a picture given with SetPicture, whose samples Pattern can compute again at the place a cut
 * should come from.
 */
#include "KXMedia/KXSmartFrame.h"

#include "support/SmartPackets.h"

#include <gtest/gtest.h>

using namespace test::smart;

namespace {

constexpr Box kWhole{0, 0, 8192, 8192};

KXPtr<IKXSmartFrame> Parse(const std::vector<Section>& sections)
{
    return IKXSmartFrame::Create(Packet(sections).Get());
}

// The content is plain text and no real JPEG; the frame's size comes from the width and height
// written beside it, which the scaling test relies on.
std::string PictureItem(int type, const std::string& content, int width = 64, int height = 48)
{
    return Item(type, JpegFrame(content, width, height));
}

std::string Patched(std::string bytes, size_t offset, size_t value)
{
    return bytes.replace(offset, 4, Number(uint32_t(value), 4));
}

// Each sample tells its plane and position.
uint8_t Pattern(int plane, int x, int y)
{
    // The sum wraps at 256. A step in x adds 3 and one in y adds 7, so a cut that is off by a
    // sample or a row does not match: plane 1 at (2, 3) holds 85 + 6 + 21 = 112.
    return uint8_t(plane * 85 + x * 3 + y * 7);
}

KXPtr<CKXPacketPIC> PatternPicture(int width, int height)
{
    KXPtr<CKXPacketPIC> picture = CKXPacketPIC::Create(width, height, KXPixelFormat::I420, width + 32);
    for (int plane = 0; plane < kPlaneCount; ++plane) {
        for (int y = 0; y < picture->GetPlane(plane).rows; ++y) {
            for (int x = 0; x < picture->GetPlane(plane).rowBytes; ++x)
                picture->GetRow(plane, y)[x] = Pattern(plane, x, y);
        }
    }
    return picture;
}

TEST(SmartFrame, NeedsASmartPacketWithAHeader)
{
    EXPECT_FALSE(IKXSmartFrame::Create(nullptr));
    EXPECT_FALSE(IKXSmartFrame::Create(PacketOf(std::string(7, '\0')).Get()));
    EXPECT_FALSE(IKXSmartFrame::Create(CPacket::Create(kFrameKey, kCodecH264, AsBytes(Payload({}))).Get()));

    const auto frame = Parse({{kFaces, {Object(1, kWhole)}}});
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->HasOwnPictures());
    // A Setup that fails also drops what was parsed before: the one face is gone afterwards.
    EXPECT_EQ(frame->Setup(nullptr), kBadArgument);
    EXPECT_EQ(frame->GetCount(SmartKind::Face), 0);
}

TEST(SmartFrame, ReadsEverySectionType)
{
    // Fills its text field to the last byte, so reading has to stop at the field's end without a
    // zero.
    const std::string unterminated(32, 'x');
    // Where a section or picture comes twice, the later one counts: face 99 gives way to faces 1
    // and 2, and "old" to "whole". Item 77 is stepped over, and the items after it are still read.
    const auto frame = Parse({
        {2, {std::string(16, '\xFF')}},
        {kVehicles, {Object(5, kWhole, {Item(kVehicleAttributes, std::string(32, 'v')), Item(kTexts, Texts("car"))})}},
        {kHumans, {Object(4, kWhole, {Item(kSecondPicture, "?"), Item(kHumanAttributes, std::string(40, 'h'))})}},
        {kPlates, {Plate(3, kWhole, {PictureItem(kPicture, "plate")}, "AB-123")}},
        {kFaces, {Object(99, kWhole)}},
        {kFaces,
         {Object(1, kWhole,
                 {Item(77, "unknown"), PictureItem(kPicture, "face"), PictureItem(kSecondPicture, "second"),
                  Item(kTexts, Texts(unterminated, "b", "c")), Item(kFaceRecord, std::string(2128, 'r'), 9)}),
          Object(2, kWhole)}},
        {kComparison,
         {PictureItem(kPicture, "seen"), PictureItem(kLibraryPicture, "known"),
          Item(kComparisonRecord, std::string(128, 'c'))}},
        {kFrame, {PictureItem(kPicture, "old"), Item(kTexts, Texts("gate", "north")), PictureItem(kPicture, "whole")}},
    });

    EXPECT_EQ(AsText(frame->FramePicture()->Payload()), "whole");
    EXPECT_EQ(KX_SmartText(frame->FrameRecord(), 1), "north");
    EXPECT_EQ(AsText(frame->Comparison().snapshot->Payload()), "seen");
    EXPECT_EQ(AsText(frame->Comparison().library->Payload()), "known");
    EXPECT_EQ(AsText(frame->Comparison().record), std::string(128, 'c'));
    EXPECT_TRUE(frame->HasOwnPictures());

    ASSERT_EQ(frame->GetCount(SmartKind::Face), 2);
    const IKXSmartFace& face = *frame->GetFace(0);
    EXPECT_EQ(face.GetId(), 1);
    EXPECT_EQ(AsText(face.picture->Payload()), "face");
    EXPECT_EQ(AsText(face.secondPicture->Payload()), "second");
    EXPECT_EQ(KX_SmartText(face.attributes, 0), unterminated);
    EXPECT_EQ(KX_SmartText(face.attributes, 2), "c");
    EXPECT_EQ(AsText(face.faceRecord), std::string(2128, 'r'));
    EXPECT_EQ(face.faceRecordValue, 9);
    EXPECT_FALSE(frame->GetFace(1)->hasOwnPicture);
    EXPECT_FALSE(frame->GetFace(2));

    EXPECT_EQ(AsText(frame->GetLicensePlate(0)->header.subspan(16)), Padded("AB-123", 312));
    EXPECT_EQ(AsText(frame->GetLicensePlate(0)->picture->Payload()), "plate");
    EXPECT_EQ(AsText(frame->GetHumanShape(0)->humanAttributes), std::string(32, 'h'));
    EXPECT_EQ(AsText(frame->GetVehicleShape(0)->vehicleAttributes), std::string(32, 'v'));
    EXPECT_EQ(KX_SmartText(frame->GetVehicleShape(0)->attributes, 0), "car");
}

// Reading a section ends at the damaged object, so the third face is missing each time though it
// is intact. Plates lie in a section of their own and are still found.
TEST(SmartFrame, ABadSecondFaceKeepsTheFirstAndThePlates)
{
    const std::string good = Object(1, kWhole);
    // Damage to an object's own length leaves nothing built, while damage inside one of its items
    // still leaves the object. The first length is that of the whole section, but counted from the
    // second face, so it runs past the end; the second, added in 32 bits, would step four bytes
    // back.
    const struct {
        const char* fault;
        std::string face;
        bool isBuilt;
    } cases[] = {
        {"as long as its section", Patched(good, 0, 3 * good.size()), false},
        {"length wraps", Patched(good, 0, 0xFFFFFFFC), false},
        {"shorter than its header", Item(0, std::string(23, '\0')), false},
        {"sub-item too long", Object(2, kWhole, {Patched(Item(77, "ab"), 0, 100)}), true},
        {"picture too long", Object(2, kWhole, {Item(kPicture, Patched(JpegFrame("ab", 8, 8), 4, 23))}), true},
        {"short texts", Object(2, kWhole, {Item(kTexts, std::string(127, 't'))}), true},
        {"short face record", Object(2, kWhole, {Item(kFaceRecord, std::string(2127, 'r'))}), true},
    };
    for (const auto& [fault, face, isBuilt] : cases) {
        SCOPED_TRACE(fault);
        const auto frame = Parse({{kFaces, {good, face, good}}, {kPlates, {Plate(8, kWhole)}}});
        // The count is the announced one and not the number of faces built, so an index below it
        // can still give null.
        EXPECT_EQ(frame->GetCount(SmartKind::Face), 3);
        EXPECT_TRUE(frame->GetFace(0));
        EXPECT_EQ(frame->GetFace(1) != nullptr, isBuilt);
        EXPECT_FALSE(frame->GetFace(2));
        EXPECT_TRUE(frame->GetLicensePlate(0));
    }
}

TEST(SmartFrame, ReadsNothingBeyondThePayloadOrItsTotalLength)
{
    // The length fits its item, but not together with the frame header.
    const std::string overlong = Item(kPicture, Patched(JpegFrame("abcd", 8, 8), 4, 5));
    EXPECT_FALSE(Parse({{kFrame, {overlong}}})->FramePicture());
    EXPECT_FALSE(Parse({{kFaces, {Object(1, kWhole, {overlong})}}})->GetFace(0)->picture);

    const std::string payload = Payload({{kFaces, {Object(1, kWhole), Object(2, kWhole)}}});
    // First the total length says one byte less than there is, then a byte is missing while the
    // length still counts it. The smaller of the two is the limit, and the second face no longer
    // fits.
    for (const std::string& damaged :
         {Patched(payload, 0, payload.size() - 1), payload.substr(0, payload.size() - 1)}) {
        const auto frame = IKXSmartFrame::Create(PacketOf(damaged).Get());
        EXPECT_TRUE(frame->GetFace(0));
        EXPECT_FALSE(frame->GetFace(1));
    }

    // One object that claims to be the first of 65535: its 32 bytes hold four item headers.
    const std::string claimsMany = Payload({{kFaces, {Object(1, kWhole)}}}).replace(10, 2, Number(0xFFFF, 2));
    const auto many = IKXSmartFrame::Create(PacketOf(claimsMany).Get());
    EXPECT_EQ(many->GetCount(SmartKind::Face), 4);
    EXPECT_TRUE(many->GetFace(0));
}

TEST(SmartFrame, ScalesRectanglesToEvenPixelsOfTheFramePicture)
{
    const Section faces(kFaces, {Object(1, {4100, 4096, 8192, 8192})});
    KXRect rect;
    // 4100 of 8192 across 1921 pixels is 961.4, which goes down to the even 960. The faces stand
    // ahead of the frame in the packet, so scaling cannot rely on the picture having been read
    // first.
    Parse({faces, {kFrame, {PictureItem(kPicture, "jpeg", 1921, 1080)}}})->GetFace(0)->GetRect(rect);
    EXPECT_EQ(rect, (KXRect{960, 540, 1920, 1080}));
    // Without a frame picture there is no size to scale to, and the values left from the call
    // before are overwritten.
    Parse({faces})->GetFace(0)->GetRect(rect);
    EXPECT_EQ(rect, KXRect());
}

TEST(SmartFrame, CutsTheFirstKindOnEdgesThatGrowByEight)
{
    // 32 units are a pixel across, and 64 down.
    const auto frame = Parse({{kFrame, {PictureItem(kPicture, "jpeg", 256, 128)}},
                              {kPlates, {Plate(1, kWhole)}},
                              {kVehicles, {Object(1, kWhole)}},
                              {kHumans,
                               {Object(1, {16 * 32, 10 * 64, 50 * 32, 64 * 64}), Object(2, {4096, 4096, 8192, 8192}),
                                Object(3, {8000, 0, 8192, 8192})}}});
    frame->SetPicture(PatternPicture(256, 128).Get());

    // In pixels the first object is 16, 10, 50, 64, and each edge moves to the next multiple of
    // eight. The second reaches the picture's own edges, 256 and 128, and is cut off at 240 and
    // 112, 16 inside them.
    const KXRect cuts[] = {{24, 16, 56, 72}, {136, 72, 240, 112}};
    for (int index = 0; index < 2; ++index) {
        const CKXPacketPIC* cut = frame->GetHumanShape(index)->cropPicture.Get();
        ASSERT_TRUE(cut);
        ASSERT_EQ((KXSize{cut->Width(), cut->Height()}), cuts[index].Size());
        for (int plane = 0; plane < kPlaneCount; ++plane) {
            // Chroma planes of I420 have half the size each way; the edges are even, so halving
            // them loses nothing.
            const int shift = plane == kPlaneY ? 0 : 1;
            for (int y = 0; y < cut->Height() >> shift; ++y) {
                for (int x = 0; x < cut->Width() >> shift; ++x) {
                    ASSERT_EQ(cut->GetRow(plane, y)[x],
                              Pattern(plane, (cuts[index].left >> shift) + x, (cuts[index].top >> shift) + y));
                }
            }
        }
    }
    // More than the 256 * 128 = 32768 pixels of the whole picture, so the area is not what makes
    // the call fail: an object that starts at pixel 250 leaves nothing to cut.
    int64_t areaLeft = 1 << 20;
    EXPECT_EQ(frame->GetHumanShape(2)->Crop(areaLeft), kFailed);
    EXPECT_FALSE(frame->GetVehicleShape(0)->cropPicture);
    EXPECT_FALSE(frame->GetLicensePlate(0)->cropPicture);
}

} // namespace
