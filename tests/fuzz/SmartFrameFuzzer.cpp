// Links: KXCore
#include "KXCore/smart/SnapshotRecords.h"

#include <cstdlib>

namespace {

void CheckInside(ByteSpan part, ByteSpan whole)
{
    if (!part.empty() && (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KXPtr<CPacket> packet = CPacket::Create(kFrameSmart, kCodecSmart, {data, size});
    const KXPtr<IKXSmartFrame> frame = IKXSmartFrame::Create(packet.Get());
    if (!frame)
        return 0;

    // The decoded picture need not have the size that the frame picture's header claims.
    frame->SetPicture(CKXPacketPIC::Create(97, 65, KXPixelFormat::I420).Get());

    // A packet's buffer is rounded up, so the sanitizer would miss a record that ends just beyond the payload.
    CheckInside(frame->FrameRecord(), packet->Payload());
    CheckInside(frame->Comparison().record, packet->Payload());
    for (SmartKind kind : {SmartKind::Face, SmartKind::LicensePlate, SmartKind::HumanShape, SmartKind::VehicleShape}) {
        for (const auto& object : frame->GetObjects(kind)) {
            if (!object)
                break;
            CheckInside(object->header, packet->Payload());
            CheckInside(object->attributes, packet->Payload());
        }
    }

    if (const IKXSmartFace* face = frame->GetFace(0))
        IMRVSmartFace(*face, frame->FramePicture(), {});
    if (const IKXSmartVehicleShape* vehicle = frame->GetVehicleShape(0))
        IVehicleShapeInfo(*vehicle, frame->FramePicture());
    IFaceCompareInfo(frame->Comparison(), {});
    return 0;
}
