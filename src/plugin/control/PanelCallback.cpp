#include "plugin/control/PanelCallback.h"

#include "plugin/control/ControlBase.h"

namespace {

int NumberAt(const void* pointer)
{
    return *static_cast<const int*>(pointer);
}

void Post3DInfo(const ControlBase& control, const KXRect& drawn, const KXRect& screen, int direction)
{
    auto report = std::make_unique<Report3D>(Report3D{drawn, screen});
    if (control.Post(kMsg3DInfo, reinterpret_cast<WPARAM>(report.get()), direction))
        report.release();
}

} // namespace

void KXPanelEventCallback(void* user, PanelEvent event, void* values, void* value, void* extra)
{
    if (!user)
        return;
    const auto& control = *static_cast<const ControlBase*>(user);
    if (event == PanelEvent::Selected && NumberAt(value) == kLeftButton)
        control.Post(kMsgViewSelected, 0, NumberAt(values));
    else if (event == PanelEvent::Exchanged)
        control.Post(kMsgViewsExchanged, WPARAM(NumberAt(values)), NumberAt(value));
    else if (event == PanelEvent::Rect3D)
        Post3DInfo(control, *static_cast<KXRect*>(values), *static_cast<KXRect*>(extra), NumberAt(value));
}
