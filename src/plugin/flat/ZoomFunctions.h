// The flat functions of the electronic zoom, picture-in-picture and the fisheye link. All take a null panel, and give 0
// or a negative result unless they say otherwise.
#pragma once

class IMRVVideoPanel;

int KXCore_ViewZoom(IMRVVideoPanel* panel, int view, bool on);
// 1 while the zoom is on.
int KXCore_ViewGetZoomState(IMRVVideoPanel* panel, int view);

int KXCore_ViewCreatePIP(IMRVVideoPanel* panel, int view, double ratio, int corner);
int KXCore_ViewDeletePIP(IMRVVideoPanel* panel, int view);
int KXCore_ViewPIPStart(IMRVVideoPanel* panel, int view, const char* url, const char* encrypt, const char* decrypt,
                        const char* media);
int KXCore_ViewPIPStop(IMRVVideoPanel* panel, int view);

int KXCore_FisheyeLinkView(IMRVVideoPanel* panel, int view, int fisheyeView, int ptz);
// Takes a cell's index, not a view number.
int KXCore_FisheyeUpdateView(IMRVVideoPanel* panel, int index);
