#pragma once

#include "KXPanel/tools/DrawingTools.h"

#include <memory>

class IMRVVideoView;

namespace Gdiplus {
class Image;
}

// The drawing tools in a real cell: painted with GDI, and reporting to the panel's callback.
class CellDrawing final : public DrawingTools {
public:
    explicit CellDrawing(IMRVVideoView& view);
    ~CellDrawing() override;

    // In the ANSI code page. An empty or overlong path keeps the picture that the tips bar has.
    void SetDrawTips(const std::string& text, const std::string& picturePath);

private:
    void OnDraw(KXEvent code, const void* data, const KXShowDrawInfo& info) override;
    void On3DRect(Rect3D::Result result) override;

    IMRVVideoView& m_view;
    std::mutex m_pictureLock; // taken before the tools' lock
    std::unique_ptr<Gdiplus::Image> m_tipPicture;
};
