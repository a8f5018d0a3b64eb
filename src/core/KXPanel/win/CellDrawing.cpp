#include "KXPanel/win/CellDrawing.h"

#include "KXMedia/KXShow.h"
#include "KXPanel/win/GdiCanvas.h"
#include "KXPanel/win/GdiPlus.h"
#include "KXPanel/win/MRVVideoPanel.h"
#include "kxbase/KXLog.h"
#include "os/CodePage.h"

CellDrawing::CellDrawing(IMRVVideoView& view) : m_view(view) {}

CellDrawing::~CellDrawing() = default;

void CellDrawing::SetDrawTips(const std::string& text, const std::string& picturePath)
{
    SetTips(os::AnsiToWide(text));
    KX_Log("strTips = %s,path =  %s\n", text.c_str(), picturePath.c_str());
    if (picturePath.empty() || picturePath.size() >= MAX_PATH)
        return;

    std::unique_ptr<Gdiplus::Image> picture(new Gdiplus::Image(os::AnsiToWide(picturePath).c_str()));
    const std::lock_guard guard(m_pictureLock);
    m_tipPicture.swap(picture);
}

void CellDrawing::OnDraw(KXEvent code, const void* /*data*/, const KXShowDrawInfo& info)
{
    const std::lock_guard guard(m_pictureLock);
    GdiCanvas canvas(info.dc, m_tipPicture.get());
    Paint(code, canvas, info.picture, {m_view.DisplayMode(), m_view.DisplayRatio()});
}

void CellDrawing::On3DRect(Rect3D::Result result)
{
    m_view.Panel().Notify(PanelEvent::Rect3D, &result.drawn, &result.direction, &result.picture);
}
