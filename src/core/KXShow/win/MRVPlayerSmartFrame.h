#pragma once

#include "KXMedia/KXShow.h"
#include "KXShow/SmartShapes.h"
#include "KXShow/win/Gdi.h"
#include "kxbase/KXMutex.h"

// The smart overlay, drawn with GDI. Any thread may use it.
class IMRVPlayerSmartFrame final : public IKXShowDrawOSD {
public:
    IMRVPlayerSmartFrame();

    int Draw(const KXShowDrawInfo& info) override;
    int SetSmartPacket(CPacket* packet) override;
    int SetDisplayView(const IMRVShowView* view) override;
    bool HasPoint() const override;
    int GetPoint(KXPoint& point) const override;

private:
    HPEN GetPen(ShapeColour colour) const { return m_pens[size_t(colour)].get(); }
    void DrawShapes(HDC dc, const KXRect& placement) const;

    const std::array<GdiObject<HPEN>, 3> m_pens;

    mutable CKXMutex m_lock;
    SmartShapes m_shapes;
    std::optional<KXPoint> m_point; // outlasts the packet that brought it
    const IMRVShowView* m_view = nullptr;
};
