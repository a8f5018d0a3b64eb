#include "plugin/flat/ZoomFunctions.h"

#include "KXPanel/win/CellZoom.h"
#include "KXPanel/win/FisheyeLink.h"
#include "KXPanel/win/MRVPIPView.h"
#include "kxbase/KXLog.h"
#include "plugin/flat/Addressing.h"

int KXCore_ViewZoom(IMRVVideoPanel* panel, int view, bool on)
{
    return WithCell(panel, view, [=](auto& cell) { cell.Zoom().Zoom(on); });
}

int KXCore_ViewGetZoomState(IMRVVideoPanel* panel, int view)
{
    return WithCell(panel, view, [](auto& cell) { return int(cell.Zoom().IsOn()); });
}

int KXCore_ViewCreatePIP(IMRVVideoPanel* panel, int view, double ratio, int corner)
{
    return WithCell(panel, view, [=](auto& cell) { return cell.CreatePIP(ratio, corner); });
}

int KXCore_ViewDeletePIP(IMRVVideoPanel* panel, int view)
{
    return WithCell(panel, view, [](auto& cell) { cell.DeletePIP(); });
}

int KXCore_ViewPIPStart(IMRVVideoPanel* panel, int view, const char* url, const char* encrypt, const char* decrypt,
                        const char* media)
{
    return WithCell(panel, view, [=](auto& cell) {
        if (cell.PIP())
            cell.PIP()->Start(url, encrypt, decrypt, media);
    });
}

int KXCore_ViewPIPStop(IMRVVideoPanel* panel, int view)
{
    return WithCell(panel, view, [](auto& cell) {
        if (cell.PIP())
            cell.PIP()->Stop();
    });
}

int KXCore_FisheyeLinkView(IMRVVideoPanel* panel, int view, int fisheyeView, int ptz)
{
    return WithCell(panel, view, [=](auto& cell) {
        cell.Fisheye().Link(panel->GetView(fisheyeView), ptz);
        KX_Log("===============================> idv0 = %d, idv1 = %d, ptznum = %d", view, fisheyeView, ptz);
    });
}

int KXCore_FisheyeUpdateView(IMRVVideoPanel* panel, int index)
{
    const IMRVVideoView* cell = panel ? panel->GetViewAt(index) : nullptr;
    if (!cell)
        return kFailed;
    if (const int ptz = cell->Fisheye().Ptz(); IsPtzNumber(ptz))
        panel->FisheyeUpdateView(ptz);
    return kOk;
}
