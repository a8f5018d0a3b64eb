// What a show needs of the window system. win/ provides it with OpenGL and GDI.
#pragma once

#include "KXMedia/KXShow.h"

#include <array>
#include <functional>
#include <memory>

enum class PictureKind { I420, NV12 };

// Borrowed planes: Y, U and V, or Y and the interleaved UV.
struct PlanarPicture {
    struct Plane {
        const uint8_t* data = nullptr;
        int stride = 0; // in bytes
    };

    PictureKind kind = PictureKind::I420;
    KXSize size;
    std::array<Plane, 3> planes;
};

// Draws pictures of one kind into one window, from one thread at a time.
class ShowRenderer {
public:
    virtual ~ShowRenderer() = default;

    virtual PictureKind Kind() const = 0;
    // False while it is being prepared. One whose preparation failed is ready, and fails to draw.
    virtual bool IsReady() const = 0;
    virtual bool HasFailed() const = 0;
    // Puts the picture at `placement` in a client area of that size, with black around it.
    virtual int Draw(const PlanarPicture& picture, KXSize window, const KXRect& placement) = 0;
};

// Lends a device context to whoever draws a view's overlays.
class OverlaySurface {
public:
    // False when the window is not to be drawn into any more.
    using Painter = std::function<bool(KXDeviceContext)>;

    virtual ~OverlaySurface() = default;

    virtual void PaintDirect(KXWindowHandle window, const Painter& painter) = 0;
    // The painter starts on black, and the window shows only the finished result, unless the painter gave false.
    virtual void PaintBuffered(KXWindowHandle window, const Painter& painter) = 0;
};

class ShowDevice {
public:
    virtual ~ShowDevice() = default;

    virtual std::unique_ptr<ShowRenderer> CreateRenderer(KXWindowHandle window, PictureKind kind) = 0;
    virtual std::unique_ptr<OverlaySurface> CreateOverlaySurface() = 0;
    virtual bool IsVisible(KXWindowHandle window) const = 0;
    // False once the window is destroyed.
    virtual bool Exists(KXWindowHandle window) const = 0;
    // The client area in screen coordinates; all zero when it is empty.
    virtual KXRect GetScreenRect(KXWindowHandle window) const = 0;
    // Has the window's own thread paint it afresh, as it looks without a picture.
    virtual void Repaint(KXWindowHandle window) = 0;
};
