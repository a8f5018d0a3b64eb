// The flat functions for a panel's life, layout and input. All take a null panel, and give 0 or a negative result
// unless they say otherwise.
#pragma once

#include "KXPanel/PanelEvents.h"
#include "os/win/Windows.h"

class IMRVVideoPanel;

// Replaces the panel in the slot by one that fills the parent. kBadArgument, with the slot as it was, for more views
// than a panel can have; kFailed, with an empty slot, when no window can be made.
int KXCore_PanelCreate(IMRVVideoPanel** slot, HWND parent, int count, int split, bool live);
int KXCore_PanelDestroy(IMRVVideoPanel* panel);
int KXCore_PanelSetEventCallback(IMRVVideoPanel* panel, PanelCallback callback, void* user);

int KXCore_PanelSetSplitNum(IMRVVideoPanel* panel, int split);
int KXCore_PanelPageDown(IMRVVideoPanel* panel);
int KXCore_PanelPageUp(IMRVVideoPanel* panel);
// The page on show, from 0.
int KXCore_PanelGetPageIndex(IMRVVideoPanel* panel);
// A page's request (IMRVVideoPanel::RequestFullScreen): kWrongState when no input of the user's allows the start.
int KXCore_PanelSetFullScreen(IMRVVideoPanel* panel, bool on);
int KXCore_PanelResize(IMRVVideoPanel* panel, int width, int height);
int KXCore_PanelSetColor(IMRVVideoPanel* panel, COLORREF background, COLORREF border, COLORREF selected);

// The getter gives the view's number, the setter 1.
int KXCore_PanelGetSelectView(IMRVVideoPanel* panel);
int KXCore_PanelSetSelectView(IMRVVideoPanel* panel, int view);
// View -1 means all.
int KXCore_PanelEnableSelectView(IMRVVideoPanel* panel, int view, bool on);
int KXCore_PanelEnableExchangeView(IMRVVideoPanel* panel, bool on);
int KXCore_PanelEnableZoom(IMRVVideoPanel* panel, int view, bool on);
int KXCore_PanelEnableDbclickFullscreen(IMRVVideoPanel* panel, bool onlyForOneView, bool on);

// The view that the magnifier shows, or -1.
int KXCore_PanelGetZoomView(IMRVVideoPanel* panel);
int KXCore_PanelSetZoomView(IMRVVideoPanel* panel, int view);
// Posts a wheel message to the magnifier, whatever the view.
int KXCore_PanelForwardMouseWheel(IMRVVideoPanel* panel, int view, UINT message, WPARAM wParam, LPARAM lParam);

int KXCore_PanelSetSmartSnapshotPath(IMRVVideoPanel* panel, const char* folder);
