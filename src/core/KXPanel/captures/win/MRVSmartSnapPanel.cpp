/*
 * Connects the strip's tiles to the host window and to the strip's signal. Records go down to the
 * tile at their place, while the tiles' click messages come up through WindowProc into Report.
 * Report first sends the host message, if there is one and the strip is linked, and then emits the
 * signal with the same data.
 */
#include "KXPanel/captures/win/MRVSmartSnapPanel.h"

#include "KXPanel/PanelEvents.h"

IMRVSmartSnapPanel::IMRVSmartSnapPanel(int tileCount, const SmartSnapStyle& style, int size)
    : m_tileCount(tileCount), m_size(size), m_style(style)
{
}

bool IMRVSmartSnapPanel::Create(int x, int y, int width, int height, HWND parent)
{
    return CreateWithItems(L"SmartSnap", {x, y, x + width, y + height}, parent, m_tileCount, m_style);
}

void IMRVSmartSnapPanel::SetType(int type)
{
    // The tiles refer to this same style object, so they see the new type at once. The layout has
    // to come after the change, since PlaceItems reads the style.
    m_style.type = type;
    // In full screen the strip has no parent, and this gives its place on the screen.
    Layout(WindowRectOf(Window(), GetAncestor(Window(), GA_PARENT)));
}

void IMRVSmartSnapPanel::ShowRecord(size_t place, std::shared_ptr<const ISmartInfo> record)
{
    GetView(place)->SetInfo(std::move(record));
}

std::vector<KXRect> IMRVSmartSnapPanel::PlaceItems(int count, KXSize size) const
{
    return PlaceSnapTiles(m_style, count, size);
}

LRESULT IMRVSmartSnapPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // WM_NULL stands for no host message: a single click reaches the signal only.
    case kMsgTileClick: Report(Click::Single, WM_NULL, 0, 0); break;
    case kMsgTileFace: Report(Click::Face, kMsgHostFace, wParam, lParam); break;
    case kMsgTileHumanShape: Report(Click::HumanShape, kMsgHostHumanShape, wParam, lParam); break;
    case kMsgTileVehicleShape: Report(Click::VehicleShape, kMsgHostVehicleShape, wParam, lParam); break;
    default: return CapturePanel::WindowProc(message, wParam, lParam);
    }
    return 0;
}

void IMRVSmartSnapPanel::Report(Click click, UINT hostMessage, WPARAM wParam, LPARAM lParam)
{
    // The page runs inside the send. If it deletes the strip, the signal goes with it.
    const std::weak_ptr<IKXSignal> survivor = m_signal;
    if (hostMessage != WM_NULL && IsLinked())
        SendMessageW(GetParent(Parent()), hostMessage, wParam, lParam);
    // Once the strip is gone this gives null, and `this` is not used. Otherwise the local pointer
    // keeps the signal alive through Emit, even if a handler deletes the strip.
    if (const auto signal = survivor.lock())
        signal->Emit(this, KXEvent(click), reinterpret_cast<void*>(wParam), lParam);
}
