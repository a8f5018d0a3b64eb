#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXPacket.h"

#include <array>
#include <memory>

enum class KXPixelFormat { None = 0, Rgb24 = 2, Rgb32 = 3, Rgb16 = 4, I420 = 5 };

// In an I420 picture V comes before U.
enum KXPlaneIndex : int { kPlaneY = 0, kPlaneV = 1, kPlaneU = 2, kPlaneCount = 3 };

// Borrowed planes, in a picture's plane order.
struct KXPlanes {
    KXPixelFormat format = KXPixelFormat::None;
    std::array<const uint8_t*, kPlaneCount> data{};
    std::array<int, kPlaneCount> strides{};
    int width = 0;
    int height = 0;
};

// A decoded picture. Its maker writes it before handing it on; afterwards it is only read.
// The chroma planes of an odd-sized I420 picture report half the size rounded down, but hold the row and column more
// that a reader who rounds up will touch.
class CKXPacketPIC : public CKXObject, public IKXRef {
public:
    struct Plane {
        uint8_t* data = nullptr;
        int rows = 0;
        int rowBytes = 0; // with any padding beyond the picture's width
        int stride = 0;
    };

    // `yRowLength` is for I420; 0 means the width. Null for an unknown format or without memory.
    static KXPtr<CKXPacketPIC> Create(int width, int height, KXPixelFormat format, int yRowLength = 0);
    // A copy of I420 planes, which hold the rounded-up half of an odd size.
    static KXPtr<CKXPacketPIC> CopyOf(const KXPlanes& planes);
    // The same without a copy: `owner` keeps the planes alive.
    static KXPtr<CKXPacketPIC> Wrap(const KXPlanes& planes, std::shared_ptr<void> owner);

    int Alloc(int width, int height, KXPixelFormat format, int yRowLength = 0);
    void Reset();
    // Null outside the plane.
    uint8_t* GetRow(int plane, int row) const;
    int CopyPlane(int plane, const uint8_t* source, int sourceStride, int rowCount);

    KXPixelFormat Format() const { return m_format; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const Plane& GetPlane(int plane) const { return m_planes[size_t(plane)]; }
    KXPlanes Planes() const;

private:
    KXPixelFormat m_format = KXPixelFormat::None;
    int m_width = 0;
    int m_height = 0;
    std::array<Plane, kPlaneCount> m_planes;
    std::shared_ptr<void> m_memory;
};
