#include "KXMedia/KXSmartObject.h"

#include "KXMedia/KXSmartFrame.h"

#include <algorithm>

namespace {

constexpr size_t kAtId = 4;
constexpr size_t kAtRect = 8;
constexpr size_t kTextFieldSize = 32;

int ToEvenPixels(int units, int size)
{
    return int(int64_t(units) * size / kSmartScale) & ~1;
}

// Every edge moves on to the next multiple of 8, even one that is on a multiple already. An edge that thereby leaves
// the picture comes to lie 16 inside it.
KXRect CutOf(const KXRect& object, int width, int height)
{
    constexpr int kStep = 8;
    constexpr int kInset = 16;
    const auto next = [](int edge) { return edge / kStep * kStep + kStep; };
    const auto nextWithin = [&](int edge, int limit) { return next(edge) > limit ? limit - kInset : next(edge); };
    return {next(object.left), next(object.top), nextWithin(object.right, width), nextWithin(object.bottom, height)};
}

// `shift` is 1 for a plane of half the size. Sizes are rounded up, so that an odd cut has its spare row and column.
void CopyArea(const CKXPacketPIC::Plane& from, const KXRect& area, int shift, const CKXPacketPIC::Plane& to)
{
    const uint8_t* corner = from.data + ptrdiff_t(area.top >> shift) * from.stride + (area.left >> shift);
    for (ptrdiff_t row = 0; row < (area.Height() + shift) >> shift; ++row)
        std::copy_n(corner + row * from.stride, (area.Width() + shift) >> shift, to.data + row * to.stride);
}

} // namespace

std::string_view KX_SmartText(ByteSpan record, int index)
{
    return ByteReader(record).Seek(size_t(index) * kTextFieldSize).Text(kTextFieldSize);
}

KXRect KX_SmartHeaderRect(ByteSpan header)
{
    ByteReader in(header);
    in.Seek(kAtRect);
    return {in.U16(), in.U16(), in.U16(), in.U16()};
}

int IKXSmartObject::GetObjectId() const
{
    return ByteReader(header).Seek(kAtId).U16();
}

int IKXSmartObject::GetRect(KXRect& rect) const
{
    if (header.empty())
        return kWrongState;
    const CPacket* framePicture = m_frame.FramePicture();
    const int width = framePicture ? framePicture->GetWidth() : 0;
    const int height = framePicture ? framePicture->GetHeight() : 0;
    const KXRect units = KX_SmartHeaderRect(header);
    rect = {ToEvenPixels(units.left, width), ToEvenPixels(units.top, height), ToEvenPixels(units.right, width),
            ToEvenPixels(units.bottom, height)};
    return kOk;
}

int IKXSmartObject::Crop(int64_t& areaLeft)
{
    cropPicture.Reset();
    const CKXPacketPIC* source = m_frame.DecodedPicture();
    if (!source)
        return kOk;
    KXRect rect;
    if (const int result = GetRect(rect); result != kOk)
        return result;

    const KXRect cut = CutOf(rect, source->Width(), source->Height());
    if (cut.IsEmpty())
        return kFailed;
    if (source->Format() != KXPixelFormat::I420)
        return kOk;
    const int64_t area = int64_t(cut.Width()) * cut.Height();
    if (area > areaLeft)
        return kFull;
    areaLeft -= area;

    cropPicture = CKXPacketPIC::Create(cut.Width(), cut.Height(), KXPixelFormat::I420);
    if (!cropPicture)
        return kOutOfMemory;
    for (int plane = 0; plane < kPlaneCount; ++plane)
        CopyArea(source->GetPlane(plane), cut, plane == kPlaneY ? 0 : 1, cropPicture->GetPlane(plane));
    return kOk;
}
