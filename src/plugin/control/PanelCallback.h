#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXPanel/PanelEvents.h"

// What kMsg3DInfo carries.
struct Report3D {
    KXRect drawn;
    KXRect screen;
};

// Turns the panel's reports into messages, so that the page never runs inside the panel. The user is a ControlBase.
void KXPanelEventCallback(void* user, PanelEvent event, void* values, void* value, void* extra);
