#include "plugin/flat/SmartFunctions.h"

#include "KXPanel/captures/win/MRVFaceComparisionPanel.h"
#include "KXPanel/captures/win/MRVSmartSnapPanel.h"
#include "plugin/flat/Addressing.h"

namespace {

// More than any screen can show. Each tile takes two of the few thousand windows that a process may have.
constexpr int kMaxTiles = 1024;

KXSize ScreenSize()
{
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

template <class Panel, class Action>
int WithSidePanel(Panel* panel, Action&& action)
{
    return panel ? ResultOf(action, *panel) : kFailed;
}

} // namespace

int KXCore_ViewSetSmartAbility(IMRVVideoPanel* panel, int view, int mask)
{
    return WithCell(panel, view, [=](auto& cell) { cell.SetSmartAbility(mask); });
}

int KXCore_ViewCreateSmartSnap(IMRVVideoPanel* panel, int view, const char* uri, const char* user, const char* password,
                               bool decode)
{
    return WithCell<kOk>(panel, view, [=](auto& cell) { return cell.CreateSmartSnap(uri, user, password, decode); });
}

int KXCore_ViewDestroySmartSnap(IMRVVideoPanel* panel, int view)
{
    return WithCell<kOk>(panel, view, [](auto& cell) { cell.DestroySmartSnap(); });
}

int KXCore_ViewSmartSnapStart(IMRVVideoPanel* panel, int view)
{
    return WithCell<kOk>(panel, view, [](auto& cell) { cell.StartSmartSnap(); });
}

int KXCore_ViewSmartSnapStop(IMRVVideoPanel* panel, int view)
{
    return WithCell<kOk>(panel, view, [](auto& cell) { cell.StopSmartSnap(); });
}

int KXCore_SmartSnapPanelCreate(IMRVSmartSnapPanel** slot, HWND parent, IMRVVideoPanel* video, int count, int size,
                                int reservedWidth, SmartSnapStyle style)
{
    KXCore_SmartSnapPanelDestroy(std::exchange(*slot, nullptr));

    style.columns = style.mode == kSnapRow ? 1 : std::clamp(style.columns, 1, kMaxTiles);
    const int tiles = CalcSmartSnapTiles(style, size, count, ScreenSize());

    const KXRect area = ClientRectOf(parent);
    auto panel = std::make_unique<IMRVSmartSnapPanel>(std::min(tiles, kMaxTiles), style, size);
    if (!parent || !panel->Create(0, 0, area.Width() - reservedWidth, area.Height(), parent))
        return kFailed;
    KXCore_PanelLinkSmartSnapPanel(video, panel.get());
    *slot = panel.release();
    return kOk;
}

int KXCore_FaceComparisonPanelCreate(IMRVFaceComparisionPanel** slot, HWND parent, IMRVVideoPanel* video, int width,
                                     int rows)
{
    KXCore_FaceComparisonPanelDestroy(std::exchange(*slot, nullptr));

    auto panel = std::make_unique<IMRVFaceComparisionPanel>(CalcComparisonRowCount(width, rows, ScreenSize().height));
    if (!parent || !panel->Create(0, 0, width, ClientRectOf(parent).Height(), parent))
        return kFailed;
    KXCore_PanelLinkFaceComparisonPanel(video, panel.get());
    *slot = panel.release();
    return kOk;
}

int KXCore_SmartSnapPanelDestroy(IMRVSmartSnapPanel* panel)
{
    delete panel;
    return kOk;
}

int KXCore_FaceComparisonPanelDestroy(IMRVFaceComparisionPanel* panel)
{
    return WithSidePanel(panel, [](auto& it) { delete &it; });
}

int KXCore_PanelLinkSmartSnapPanel(IMRVVideoPanel* video, IMRVSmartSnapPanel* panel)
{
    return panel ? WithPanel(video, [=](auto& it) { it.LinkSmartSnapPanel(panel); }) : kFailed;
}

int KXCore_PanelLinkFaceComparisonPanel(IMRVVideoPanel* video, IMRVFaceComparisionPanel* panel)
{
    return panel ? WithPanel(video, [=](auto& it) { it.LinkFaceComparisonPanel(panel); }) : kFailed;
}

int KXCore_SmartSnapPanelSetSize(IMRVSmartSnapPanel* panel, int width, int height)
{
    return WithSidePanel(panel, [=](auto& it) { it.Layout({0, 0, width, height}); });
}

int KXCore_FaceComparisonPanelSetSize(IMRVFaceComparisionPanel* panel, int width, int height)
{
    return WithSidePanel(panel, [=](auto& it) { it.SetSize(width, height); });
}

int KXCore_SmartSnapPanelSetImage(IMRVSmartSnapPanel* panel, const char* path)
{
    return WithSidePanel(panel, [=](auto& it) { it.SetDefaultImage(path); });
}

int KXCore_FaceComparisonPanelSetImage(IMRVFaceComparisionPanel* panel, const char* path)
{
    return WithSidePanel(panel, [=](auto& it) { it.SetDefaultImage(path); });
}

int KXCore_SmartSnapPanelSetType(IMRVSmartSnapPanel* panel, int type)
{
    return WithSidePanel(panel, [=](auto& it) { it.SetType(type); });
}

int KXCore_SetSmartSnapshotMultiRow(CaptureLabels& labels)
{
    labels.SetMultiRow();
    return kOk;
}
