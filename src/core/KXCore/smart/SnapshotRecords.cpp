/*
 * Turns the objects of a smart result into records that stand on their own. Constructors retain
 * the pictures and copy raw bytes into zeroed arrays of fixed size; those built on ISmartInfo also
 * choose the packet, if any, that gives the capture time. A target's texts pass through one
 * conversion, whether they come from the object or a later setter call.
 */
#include "KXCore/smart/SnapshotRecords.h"

#include "os/CodePage.h"

#include <algorithm>

namespace {

template <size_t Size>
void CopyRecord(ByteSpan from, std::array<uint8_t, Size>& to)
{
    // The shorter length wins: for an array of 8 bytes, 5 given bytes leave the last 3 zero, and
    // of 12 given the last 4 are dropped.
    std::copy_n(from.begin(), std::min(from.size(), Size), to.begin());
}

std::string ToFileText(std::string_view utf8)
{
    // Cut after the conversion, so the limit counts bytes of the code page, not of the UTF-8 text.
    return os::WideToFileCodePage(os::Utf8ToWide(utf8)).substr(0, ISmartTargetInfo::kMaxTextLength);
}

const CPacket* TimeSourceOf(const IKXSmartFace& face, const CPacket* wholePicture)
{
    if (wholePicture)
        return wholePicture;
    return face.picture ? face.picture.Get() : face.secondPicture.Get();
}

} // namespace

ISmartInfo::ISmartInfo(SmartKind recordKind, const CPacket* timeSource)
    : kind(recordKind), captureTime(timeSource ? CKXTime::FromPacked(timeSource->GetTimePacked()) : CKXTime::NowLocal())
{
}

ISmartTargetInfo::ISmartTargetInfo(SmartKind recordKind, const IKXSmartObject& object, CPacket* wholePicture,
                                   const CPacket* timeSource)
    : ISmartInfo(recordKind, timeSource), picture(object.picture), framePicture(KXRetain(wholePicture)),
      rect(KX_SmartHeaderRect(object.header))
{
    CopyRecord(object.header, header);
    SetText1(KX_SmartText(object.attributes, 1));
    SetText2(KX_SmartText(object.attributes, 2));
}

void ISmartTargetInfo::SetText1(std::string_view utf8)
{
    text1 = ToFileText(utf8);
}

void ISmartTargetInfo::SetText2(std::string_view utf8)
{
    text2 = ToFileText(utf8);
}

IMRVSmartFace::IMRVSmartFace(const IKXSmartFace& face, CPacket* wholePicture, const KXViewInfo& view)
    : ISmartTargetInfo(SmartKind::Face, face, wholePicture, TimeSourceOf(face, wholePicture)),
      secondPicture(face.secondPicture), viewInfo(view)
{
    // Both lines make the same choice, so that the decoded picture belongs to the packet beside
    // it.
    shown.packet = secondPicture ? secondPicture : picture;
    shown.picture = secondPicture ? face.decodedSecondPicture : face.cropPicture;
    CopyRecord(face.faceRecord, faceRecord);
}

// With no time source, the capture time is when the record is made, not the time of the plate's
// picture.
ILicencePlateInfo::ILicencePlateInfo(const IKXSmartLicensePlate& plate)
    : ISmartInfo(SmartKind::LicensePlate, nullptr), picture(plate.picture)
{
    CopyRecord(plate.header, header);
}

IHumanShapeInfo::IHumanShapeInfo(const IKXSmartHumanShape& human, CPacket* wholePicture)
    : ISmartTargetInfo(SmartKind::HumanShape, human, wholePicture, human.picture.Get())
{
    CopyRecord(human.humanAttributes, attributes);
}

IVehicleShapeInfo::IVehicleShapeInfo(const IKXSmartVehicleShape& vehicle, CPacket* wholePicture)
    : ISmartTargetInfo(SmartKind::VehicleShape, vehicle, wholePicture, vehicle.picture.Get())
{
    CopyRecord(vehicle.vehicleAttributes, attributes);
}

IFaceCompareInfo::IFaceCompareInfo(const IKXSmartFrame::FaceComparison& comparison, const KXViewInfo& view)
    : snapshot(comparison.snapshot), library(comparison.library), viewInfo(view)
{
    CopyRecord(comparison.record, record);
}
