#pragma once

#include "KXMedia/KXGeometry.h"
#include "kxbase/KXEvent.h"

struct KXShowDrawInfo;

// A mouse step with the left button held, in the cell's client pixels.
struct MouseDrag {
    KXPoint start; // where the button went down
    KXPoint point;
    int dx = 0; // since the last step
    int dy = 0;
    KXSize client;
};

// Something that a cell owns and that follows its mouse, its size and its pictures: the drawing tools, the zoom, the
// fisheye link. The cell calls its tools in the order in which it added them, on the
// window's thread unless said otherwise. Points are in the cell's client pixels.
class ViewTool {
public:
    virtual ~ViewTool() = default;

    // The button events come only while the cell's mouse input is enabled.
    virtual void OnMouseDown(KXPoint /*point*/) {}
    virtual void OnMouseDrag(const MouseDrag& /*drag*/) {}
    virtual void OnMouseUp(KXPoint /*point*/) {}

    virtual void OnRightClick(KXPoint /*point*/) {}
    // The step is 120 for a forward turn and -120 for a backward one.
    virtual void OnWheel(KXPoint /*point*/, int /*step*/) {}
    // Neither size is empty, and they may be equal.
    virtual void OnResize(KXSize /*from*/, KXSize /*to*/) {}
    // Every 100 ms while the cell is rendering.
    virtual void OnTick() {}
    // The cell's stream has stopped. Comes on whichever thread stopped it.
    virtual void OnReset() {}
    // Every event of the player's draw signal, on the drawing thread with the show locked.
    virtual void OnDraw(KXEvent /*code*/, const void* /*data*/, const KXShowDrawInfo& /*info*/) {}

    // Whether the stream must be decoded even while the cell is not on screen.
    virtual bool NeedsHiddenVideo() const { return false; }
};
