#include "KXMedia/KXPicture.h"

#include "KXMedia/KXFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int64_t kLargestPicture = INT32_MAX;

int BytesPerPixel(KXPixelFormat format)
{
    switch (format) {
    case KXPixelFormat::Rgb24: return 3;
    case KXPixelFormat::Rgb32: return 4;
    case KXPixelFormat::Rgb16: return 2;
    case KXPixelFormat::I420: return 1;
    default: return 0;
    }
}

int HalfUp(int value)
{
    return (value + 1) / 2;
}

} // namespace

KXPtr<CKXPacketPIC> CKXPacketPIC::Create(int width, int height, KXPixelFormat format, int yRowLength)
{
    auto picture = KXMake<CKXPacketPIC>();
    return picture->Alloc(width, height, format, yRowLength) == kOk ? picture : nullptr;
}

KXPtr<CKXPacketPIC> CKXPacketPIC::CopyOf(const KXPlanes& planes)
{
    auto picture = Create(planes.width, planes.height, KXPixelFormat::I420, planes.strides[kPlaneY]);
    for (size_t index = 0; picture && index < kPlaneCount; ++index) {
        const Plane& plane = picture->m_planes[index];
        const int rows = index == kPlaneY ? planes.height : HalfUp(planes.height);
        const int bytes = index == kPlaneY ? planes.width : HalfUp(planes.width);
        for (ptrdiff_t row = 0; plane.data && row < rows; ++row)
            std::memcpy(plane.data + row * plane.stride, planes.data[index] + row * planes.strides[index],
                        size_t(bytes));
    }
    return picture;
}

KXPtr<CKXPacketPIC> CKXPacketPIC::Wrap(const KXPlanes& planes, std::shared_ptr<void> owner)
{
    auto picture = KXMake<CKXPacketPIC>();
    picture->m_format = KXPixelFormat::I420;
    picture->m_width = planes.width;
    picture->m_height = planes.height;
    picture->m_memory = std::move(owner);
    for (size_t index = 0; index < kPlaneCount; ++index) {
        picture->m_planes[index] = {.data = const_cast<uint8_t*>(planes.data[index]),
                                    .rows = index == kPlaneY ? planes.height : planes.height / 2,
                                    .rowBytes = planes.strides[index],
                                    .stride = planes.strides[index]};
    }
    return picture;
}

int CKXPacketPIC::Alloc(int width, int height, KXPixelFormat format, int yRowLength)
{
    if (BytesPerPixel(format) == 0)
        return kNotSupported;
    if (width == m_width && height == m_height && format == m_format)
        return kOk;
    Reset();
    if (width <= 0 || height <= 0)
        return kOk;

    const bool isPlanar = format == KXPixelFormat::I420;
    const int64_t rowBytes = isPlanar ? std::max(width, yRowLength) : int64_t(width) * BytesPerPixel(format);
    if (rowBytes >= kLargestPicture / 3 / height)
        return kOutOfMemory;
    const int chromaStride = isPlanar ? HalfUp(int(rowBytes)) : 0;
    const size_t lumaSize = size_t(rowBytes * height);
    const size_t chromaSize = size_t(chromaStride * HalfUp(height));
    uint8_t* memory = new (std::nothrow) uint8_t[lumaSize + 2 * chromaSize]();
    if (!memory)
        return kOutOfMemory;

    m_memory = std::shared_ptr<uint8_t[]>(memory);
    m_format = format;
    m_width = width;
    m_height = height;
    m_planes[kPlaneY] = {memory, height, int(rowBytes), int(rowBytes)};
    if (isPlanar) {
        m_planes[kPlaneV] = {memory + lumaSize, height / 2, int(rowBytes / 2), chromaStride};
        m_planes[kPlaneU] = {memory + lumaSize + chromaSize, height / 2, int(rowBytes / 2), chromaStride};
    }
    return kOk;
}

void CKXPacketPIC::Reset()
{
    m_memory.reset();
    m_format = KXPixelFormat::None;
    m_width = m_height = 0;
    m_planes = {};
}

uint8_t* CKXPacketPIC::GetRow(int index, int row) const
{
    if (index < 0 || index >= kPlaneCount)
        return nullptr;
    const Plane& plane = GetPlane(index);
    if (!plane.data || row < 0 || row >= plane.rows)
        return nullptr;
    return plane.data + ptrdiff_t(plane.stride > 0 ? row : row + 1 - plane.rows) * plane.stride;
}

int CKXPacketPIC::CopyPlane(int index, const uint8_t* source, int sourceStride, int rowCount)
{
    if (!source || index < 0 || index >= kPlaneCount || !GetPlane(index).data)
        return kBadArgument;
    const Plane& plane = GetPlane(index);
    const int bytes = std::min(plane.rowBytes, std::abs(sourceStride));
    for (int row = 0; row < std::min(plane.rows, rowCount); ++row)
        std::memcpy(GetRow(index, row), source + ptrdiff_t(row) * sourceStride, size_t(bytes));
    return kOk;
}

KXPlanes CKXPacketPIC::Planes() const
{
    KXPlanes planes{.format = m_format, .width = m_width, .height = m_height};
    for (size_t index = 0; index < kPlaneCount; ++index) {
        planes.data[index] = m_planes[index].data;
        planes.strides[index] = m_planes[index].stride;
    }
    return planes;
}

int CKXFrame::SetPictureI420(const KXPlanes* planes)
{
    picture.Reset();
    if (!planes || planes->format != KXPixelFormat::I420)
        return kBadArgument;
    picture = CKXPacketPIC::CopyOf(*planes);
    return picture ? kOk : kOutOfMemory;
}
