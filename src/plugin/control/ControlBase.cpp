#include "plugin/control/ControlBase.h"

#include "plugin/control/PluginCore.h"

bool ControlBase::Post(ControlMessage message, WPARAM wParam, LPARAM lParam) const
{
    // With a null window the message would go to the thread.
    return Window() && ::PostMessageW(Window(), message, wParam, lParam);
}

bool ControlBase::ResizeWindows(int width, int height)
{
    if (!ResizeControl(width, height))
        return false;
    ::MoveWindow(m_childWindow, 0, 0, width, height, TRUE);
    return true;
}

void ControlBase::ResizeAll(int width, int height)
{
    if (ResizeWindows(width, height))
        CKXPluginCore::PanelResize(m_panel, width, height);
}
