// The interfaces of the show module, which draws decoded pictures and their overlays into windows.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXSignal.h"

#include <cstdint>

class CKXFrame;
class CPacket;
class IMRVShowView;

// Travels, by address, as the last argument of the draw events. It is valid only during the call.
struct KXShowDrawInfo {
    KXWindowHandle window = nullptr; // the window that `dc` ends up in
    KXDeviceContext dc = nullptr;
    KXSize picture;
    KXRect source;     // the part of the picture that the zoom shows, in picture pixels
    KXRect windowRect; // the render window's client area, in screen coordinates
    KXRect zoom;       // relative (see kRelativeUnits); all zero without zoom
};

// A picture with a luminance plane and one plane of interleaved U and V. The planes are borrowed.
struct KXPictureNV12 {
    const uint8_t* y = nullptr;
    const uint8_t* uv = nullptr;
    int yStride = 0;
    int uvStride = 0;
    int width = 0;
    int height = 0;
};

// An operation on a window that was not added gives kNotFound. Only ShowNV12 and RemoveView wait for a draw under way,
// RemoveView only for one into that window. Draw events are emitted on the drawing thread in the middle of a draw, so
// their callbacks must not call the show.
class IKXShow : public IKXInterface {
public:
    static constexpr char kName[] = "IKXShow";

    const char* GetName() const override { return kName; }
    const char* GetScheme() const override { return "kxshow"; }

    // Adding a window again changes nothing. Both give kNotSupported while the module is not initialised.
    virtual int AddView(KXWindowHandle window) = 0;
    virtual int RemoveView(KXWindowHandle window) = 0;

    // The window's draw events; with a null window, the show's own signal.
    virtual int Connect(KXWindowHandle window, void* user, KXSignalCallback callback) = 0;
    virtual int Disconnect(KXWindowHandle window, void* user, KXSignalCallback callback) = 0;

    // Replaces a frame that has not been drawn yet, and never waits for drawing.
    virtual int PutFrame(const CKXFrame* frame) = 0;
    // Draws at once, on the caller's thread.
    virtual int ShowNV12(const KXPictureNV12& picture) = 0;
    // Has the drawing thread draw the last picture again; with a null window, into every window.
    virtual int Refresh(KXWindowHandle window) = 0;

    virtual int EnableView(KXWindowHandle window, bool enable) = 0;
    // A relative rectangle, or null for no zoom. A view that is not enabled gives kWrongState.
    virtual int SetZoomRect(KXWindowHandle window, const KXRect* zoom) = 0;
    virtual int EnableSmartDraw(KXWindowHandle window, bool enable) = 0;
    virtual int SetDisplayMode(KXWindowHandle window, int mode, float ratio) = 0;
    // Overlays go straight into the window, or double-buffered into another window that lies over it.
    virtual int SetDirectOverlay(KXWindowHandle window) = 0;
    virtual int SetOverlayWindow(KXWindowHandle window, KXWindowHandle overlay) = 0;

    // These never wait for drawing either.
    virtual bool IsEmpty() const = 0;
    virtual bool HasEnabledView() const = 0;
    // False for a window whose renderer could not be made, again and again, so that it shows no picture.
    virtual bool CanDraw(KXWindowHandle window) const = 0;

    virtual int ReservedA() { return kOk; }
    virtual int ReservedB() { return kOk; }
};

// Draws the shapes of the newest smart packet over the picture.
class IKXShowDrawOSD : public IKXInterface {
public:
    static constexpr char kName[] = "IKXShowDrawOSD";

    const char* GetName() const override { return kName; }
    const char* GetScheme() const override { return "kxshow"; }

    virtual int Draw(const KXShowDrawInfo& info) = 0;
    // Null clears the shapes.
    virtual int SetSmartPacket(CPacket* packet) = 0;
    // The view whose aspect settings the next Draw follows.
    virtual int SetDisplayView(const IMRVShowView* view) = 0;
    virtual bool HasPoint() const { return false; }
    virtual int GetPoint(KXPoint& /*point*/) const { return kNotSupported; }

    virtual int ReservedA() { return kNotSupported; }
};
